// Looking up a name without regard to letter case in a host folder, as Windows paths need
// on a case-sensitive file system. Each folder is read once into a listing keyed by the
// upper-cased names and kept while the folder is unchanged: its device, inode and
// modification time are compared at every lookup, and the backend's own creations and
// removals update the listing and its stamp, so a run that creates thousands of files in
// one folder reads it once instead of once per new name.
//
// A change made by another program within the same clock tick as one of ours can go
// unnoticed until the folder changes again; the listing then misses that name.
#include <dirent.h>
#include <sys/stat.h>

#include <string>
#include <unordered_map>

#include "platform/posix/hostpath.h"

namespace platform::posix {
namespace {

struct Stamp {
  dev_t device = 0;
  ino_t inode = 0;
  struct timespec modified {};

  bool operator==(const Stamp& other) const {
    return device == other.device && inode == other.inode &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
  }
};

struct Listing {
  Stamp stamp;
  // Upper-cased name -> name on disk; a case-sensitive folder may hold several spellings.
  std::unordered_multimap<std::string, std::string> names;
};

// Folders looked at lately; forgotten all at once (but the one just read) when they are
// too many or hold too many names. A run whose members alternate between a few hundred
// folders keeps the listings of them all.
constexpr size_t kMaxListings = 1024;
constexpr size_t kMaxNames = 32768;

std::unordered_map<std::string, Listing>& Listings() {
  static auto* listings = new std::unordered_map<std::string, Listing>;
  return *listings;
}

size_t& NamesListed() {
  static size_t names = 0;
  return names;
}

Stamp StampOf(const struct stat& st) {
  return Stamp{st.st_dev, st.st_ino, st.st_mtim};
}

bool StampOf(const std::string& folder, Stamp* stamp) {
  struct stat st {};
  if (stat(folder.empty() ? "/" : folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  *stamp = StampOf(st);
  return true;
}

bool Read(const std::string& folder, Listing* listing) {
  DIR* dir = opendir(folder.empty() ? "/" : folder.c_str());
  if (!dir) return false;
  listing->names.clear();
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (IsValidUtf8(name)) listing->names.emplace(AnsiUpper(name), name);
  }
  closedir(dir);
  return true;
}

void SplitHostPath(const std::string& hostPath, std::string* folder, std::string* name) {
  const size_t slash = hostPath.rfind('/');
  *folder = slash == std::string::npos ? std::string() : hostPath.substr(0, slash);
  *name = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

// After a change of the backend's own: the listing of the folder, when there is one that
// was current, follows it.
void Update(const std::string& hostPath, bool added) {
  std::string folder, name;
  SplitHostPath(hostPath, &folder, &name);
  auto found = Listings().find(folder);
  if (found == Listings().end()) return;
  Listing& listing = found->second;
  if (!StampOf(folder, &listing.stamp)) {
    NamesListed() -= listing.names.size();
    Listings().erase(found);
    return;
  }
  const std::string key = AnsiUpper(name);
  auto [first, last] = listing.names.equal_range(key);
  while (first != last && first->second != name) ++first;
  if (added && first == last) {
    listing.names.emplace(key, name);
    ++NamesListed();
  }
  if (!added && first != last) {
    listing.names.erase(first);
    --NamesListed();
  }
}

}  // namespace

std::optional<std::string> FindWithoutCase(const std::string& folder, const std::string& name,
                                           const struct stat* folderStat) {
  Stamp stamp;
  if (folderStat != nullptr)
    stamp = StampOf(*folderStat);
  else if (!StampOf(folder, &stamp))
    return std::nullopt;
  auto& listings = Listings();
  auto found = listings.find(folder);
  if (found == listings.end() || !(found->second.stamp == stamp)) {
    if (found != listings.end()) {
      NamesListed() -= found->second.names.size();
      listings.erase(found);
    }
    Listing listing;
    if (!Read(folder, &listing)) return std::nullopt;
    listing.stamp = stamp;
    if (listings.size() >= kMaxListings || NamesListed() + listing.names.size() > kMaxNames) {
      listings.clear();
      NamesListed() = 0;
    }
    NamesListed() += listing.names.size();
    found = listings.emplace(folder, std::move(listing)).first;
  }
  const auto entry = found->second.names.find(AnsiUpper(name));
  if (entry == found->second.names.end()) return std::nullopt;
  return entry->second;
}

void NoteAdded(const std::string& hostPath) {
  Update(hostPath, true);
}

void NoteRemoved(const std::string& hostPath) {
  Update(hostPath, false);
}

}  // namespace platform::posix
