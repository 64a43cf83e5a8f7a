// What the POSIX backend tells of volumes: free space (statvfs of the host folder, or the
// figure a test set for the drive) and short (8.3) names, which POSIX file systems do not
// have: only those a test set exist.
#include <sys/statvfs.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/posix/hostpath.h"
#include "platform/posix/sandbox.h"
#include "platform/winpath.h"

namespace platform {
namespace {

// Free bytes by drive letter, set by tests: SETUP_FREE_SPACE="C=bytes[,D=bytes]" at first
// use, then SimulateFreeSpace. Entries that do not read as such are passed over.
std::map<char, uint64_t>& SimulatedFreeSpace() {
  static auto* figures = [] {
    auto* map = new std::map<char, uint64_t>;
    const char* setting = std::getenv("SETUP_FREE_SPACE");
    std::string text = setting ? setting : "";
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find(',', start);
      if (end == std::string::npos) end = text.size();
      const std::string entry = text.substr(start, end - start);
      start = end + 1;
      if (entry.size() < 3 || entry[1] != '=' ||
          !std::isalpha(static_cast<unsigned char>(entry[0])))
        continue;
      char* stop = nullptr;
      const unsigned long long bytes = std::strtoull(entry.c_str() + 2, &stop, 10);
      if (stop && *stop == '\0' && std::isdigit(static_cast<unsigned char>(entry[2])))
        (*map)[static_cast<char>(std::toupper(static_cast<unsigned char>(entry[0])))] = bytes;
    }
    return map;
  }();
  return *figures;
}

// Short forms by host path, set by tests.
std::map<std::string, std::string>& SimulatedShortNames() {
  static auto* names = new std::map<std::string, std::string>;
  return *names;
}

}  // namespace

void posix::SimulateFreeSpace(char letter, int64_t bytes) {
  letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  if (bytes < 0) {
    SimulatedFreeSpace().erase(letter);
  } else {
    SimulatedFreeSpace()[letter] = static_cast<uint64_t>(bytes);
  }
}

std::optional<DiskSpace> GetDiskSpace(const std::string& path) {
  if (!DirectoryExists(path)) return std::nullopt;
  std::string host;
  if (posix::ToHost(path, &host) != FsError::None) return std::nullopt;
  struct statvfs vfs {};
  if (statvfs(host.c_str(), &vfs) != 0) return std::nullopt;
  DiskSpace space;
  space.freeBytes = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  space.clusterBytes = static_cast<uint32_t>(vfs.f_frsize);
  const auto simulated = SimulatedFreeSpace().find(posix::DriveLetterOf(path));
  if (simulated != SimulatedFreeSpace().end()) space.freeBytes = simulated->second;
  return space;
}

void posix::SimulateShortName(const std::string& path, const std::string& shortPath) {
  std::string host;
  if (ToHost(path, &host) != FsError::None) return;
  if (shortPath.empty()) {
    SimulatedShortNames().erase(host);
  } else {
    SimulatedShortNames()[host] = winpath::DropTrailingBackslash(winpath::ToBackslashes(shortPath));
  }
}

// As Windows composes it: the short form of the deepest folder (or the file) that has one,
// followed by the names below it as they are spelt on the disk, each of which must be a
// short name itself.
std::optional<std::string> ShortPathName(const std::string& path) {
  if (!FileOrLinkExists(path) && !DirectoryExists(path)) return std::nullopt;
  const auto full = FullPathName(path);
  if (!full) return std::nullopt;
  std::vector<std::string> below;  // names under the part looked at, innermost first
  for (std::string at = winpath::DropTrailingBackslash(*full); !at.empty();
       at = winpath::FolderOf(at)) {
    std::string host;
    if (posix::ToHost(at, &host) != FsError::None) return std::nullopt;
    std::string result;
    if (const auto found = SimulatedShortNames().find(host); found != SimulatedShortNames().end()) {
      result = found->second;
    } else if (winpath::IsDriveRoot(at)) {
      result = at;
    } else if (const std::string name = host.substr(host.rfind('/') + 1);
               winpath::IsShortName(name)) {
      below.push_back(name);
      continue;
    } else {
      return std::nullopt;
    }
    for (auto name = below.rbegin(); name != below.rend(); ++name)
      result = winpath::Join(result, *name);
    return result;
  }
  return std::nullopt;
}

}  // namespace platform
