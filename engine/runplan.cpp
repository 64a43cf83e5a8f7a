// The run plan.
#include "engine/runplan.h"

#include <algorithm>

#include "engine/decisions.h"
#include "engine/descriptor.h"
#include "engine/ownnames.h"
#include "platform/platform.h"
#include "platform/winpath.h"

namespace engine {

namespace {

// The names of `path` split at backslashes.
std::vector<std::string_view> Names(std::string_view path) {
  // A path without a backslash gives one name, and an empty path gives one empty name. A doubled
  // or trailing backslash gives an empty name, so the folder entry "A\" splits into "A" and "".
  // For the last name, `end` is npos and substr takes the rest.
  std::vector<std::string_view> names;
  size_t start = 0;
  for (;;) {
    const size_t end = path.find('\\', start);
    names.push_back(path.substr(start, end - start));
    if (end == std::string_view::npos) return names;
    start = end + 1;
  }
}

// "Uninst ." becomes "Uninst" because Windows drops these characters from a name. A name made only
// of dots, such as "..", becomes empty.
std::string_view WithoutTrailingDotsAndBlanks(std::string_view name) {
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
  return name;
}

bool IsBackupFolderName(std::string_view canonicalName) {
  // The name is compared after canonicalisation, so case and trailing dots do not matter.
  if (!canonicalName.starts_with(own::kBackupFolder)) return false;
  const std::string_view number = canonicalName.substr(own::kBackupFolder.size());
  // An empty remainder also passes, so the bare backup folder name matches as well as every
  // numbered one. A name with any other character after the prefix does not match.
  return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void NoteLonger(size_t& longest, std::string& which, const std::string& path) {
  // The length is counted in UTF-16 units, the unit Windows limits, not in UTF-8 bytes. On a tie,
  // the first path met is kept.
  const size_t length = winpath::Utf16Length(path);
  if (length > longest) {
    longest = length;
    which = path;
  }
}

}  // namespace

std::string CanonicalPath(std::string_view path) {
  std::string out;
  bool first = true;
  for (std::string_view name : Names(path)) {
    if (!first) out += '\\';
    first = false;
    out += platform::AnsiUpper(WithoutTrailingDotsAndBlanks(name));
  }
  return out;
}

Refusal RefusalOf(std::string_view path) {
  // An unsafe path is refused before any other check, so the own-name rules are never tried on it.
  if (!IsSafeMemberPath(path)) return Refusal::UnsafePath;
  const std::string canonical = CanonicalPath(path);
  // A system member is judged only by its suffixes; the top-level own-folder names below do not
  // apply to it.
  if (IsSystemPath(path)) {
    for (std::string_view suffix : {own::kSystemBackupSuffix, own::kSystemNewSuffix}) {
      // The suffixes are upper-cased because `canonical` is upper case.
      if (canonical.ends_with(platform::AnsiUpper(suffix))) return Refusal::OwnSystemName;
    }
    return Refusal::None;
  }
  // Without a backslash, find returns npos and the whole path is the top name. So a file at the
  // root is checked against the own names too.
  const std::string top = canonical.substr(0, canonical.find('\\'));
  if (IsBackupFolderName(top)) return Refusal::OwnFolder;
  for (std::string_view own : own::kOwnTopLevelNames) {
    if (top == platform::AnsiUpper(own)) return Refusal::OwnFolder;
  }
  return Refusal::None;
}

const PlannedMember* RunPlan::FirstRefused() const {
  // The plan is searched volume by volume, then in catalogue order, so this is the earliest
  // refused member in extraction order. The pointer points into `volumes`.
  for (const VolumePlan& volume : volumes) {
    for (const PlannedMember& member : volume.files) {
      if (member.refused != Refusal::None) return &member;
    }
  }
  return nullptr;
}

int RunPlan::FirstEmptyVolume() const {
  for (size_t n = 0; n < volumes.size(); ++n) {
    // Folder entries are not kept in `files`, so a volume holding only folder entries counts as
    // empty. For example, if the second volume is like that, the result is 2.
    if (volumes[n].files.empty()) return static_cast<int>(n + 1);
  }
  return 0;
}

bool RunPlan::PathsFit() const {
  // The lengths start at 0, so an empty plan always fits.
  return longestFilePath <= winpath::kMaxFilePath && longestFolderPath <= winpath::kMaxFolderPath;
}

uint64_t RunPlan::TotalBytes() const {
  uint64_t total = 0;
  for (const VolumePlan& volume : volumes) {
    // Refused, skipped and base-file members are counted too: every file member.
    for (const PlannedMember& member : volume.files) total += member.size;
  }
  return total;
}

size_t RunPlan::FileCount() const {
  size_t count = 0;
  for (const VolumePlan& volume : volumes) count += volume.files.size();
  return count;
}

std::string StagedMembersDir(const RunFolders& folders) {
  return folders.stagingDir + "\\" + std::string(own::kStagedMembersFolder);
}

std::string StagedPath(const RunFolders& folders, const std::string& memberPath) {
  // The member's folders are dropped: "A\B\c.txt" waits as StagedMembersDir\c.txt.
  return StagedMembersDir(folders) + "\\" + winpath::FileNameOf(memberPath);
}

RunPlan MakeRunPlan(const std::vector<VolumeCatalogue>& volumes, const RunFolders& folders) {
  const SetupDescriptor& d = Descriptor;
  std::vector<std::string> baseFiles;
  // The required files are canonicalised once, so the lookup below ignores case and trailing dots
  // and blanks.
  for (int i = 0; i < d.RequiredFileCount; ++i) baseFiles.push_back(CanonicalPath(d.RequiredFiles[i]));

  RunPlan plan;
  for (size_t v = 0; v < volumes.size(); ++v) {
    const VolumeCatalogue& catalogue = volumes[v];
    VolumePlan volume;
    for (size_t i = 0; i < catalogue.size(); ++i) {
      const CatalogueEntry& entry = catalogue[i];
      if (entry.folder) {
        ++volume.folderEntries;  // it stands for a folder, which nothing makes
        continue;
      }
      PlannedMember member;
      member.volume = static_cast<int>(v + 1);
      member.index = static_cast<int>(i);
      member.path = entry.path;
      member.size = entry.size;
      member.dosTime = entry.dosTime;
      member.refused = RefusalOf(entry.path);
      if (member.refused == Refusal::UnsafePath) {
        // The unsafe member stays in `files` so that FirstRefused reports it. Its flags and target
        // stay at their defaults, and no path length is noted for it.
        volume.files.push_back(std::move(member));
        continue;  // it has no place to measure
      }
      member.skipped = IsSkipped(winpath::FolderOf(entry.path));
      member.system = IsSystemPath(entry.path);
      // A system member is never preserved; only install-folder members can be.
      member.preserved = !member.system && !IsReplaceable(entry.path);
      const std::string canonical = CanonicalPath(entry.path);
      member.baseFile = !member.system && std::find(baseFiles.begin(), baseFiles.end(),
                                                    canonical) != baseFiles.end();
      // The seven characters dropped are the "SYSTEM\" prefix: "SYSTEM\x.dll" goes to
      // systemDir\x.dll.
      member.target = member.system ? folders.systemDir + "\\" + entry.path.substr(7)
                                    : folders.installDir + "\\" + entry.path;

      // The paths this member makes: always its staged copy; once placed, its place and its
      // folder, with a backup in the mirror folder or the system file's names beside it.
      const std::string staged = StagedPath(folders, entry.path);
      // Every member that is not unsafe is measured here, including skipped members, base files
      // and members refused for an own name.
      NoteLonger(plan.longestFilePath, plan.longestFile, staged);
      NoteLonger(plan.longestFolderPath, plan.longestFolder, winpath::FolderOf(staged));
      if (member.Placed()) {
        NoteLonger(plan.longestFilePath, plan.longestFile, member.target);
        NoteLonger(plan.longestFolderPath, plan.longestFolder, winpath::FolderOf(member.target));
        // A system file's two temporary names sit beside its target in the same folder, so no
        // extra folder length is noted for it.
        if (member.system) {
          NoteLonger(plan.longestFilePath, plan.longestFile,
                     member.target + std::string(own::kSystemBackupSuffix));
          NoteLonger(plan.longestFilePath, plan.longestFile,
                     member.target + std::string(own::kSystemNewSuffix));
        } else if (!member.preserved) {
          // The backup mirrors the member path under backupDir. A preserved member gets none
          // because it never replaces a file.
          const std::string backup = folders.backupDir + "\\" + entry.path;
          NoteLonger(plan.longestFilePath, plan.longestFile, backup);
          NoteLonger(plan.longestFolderPath, plan.longestFolder, winpath::FolderOf(backup));
        }
      }
      volume.files.push_back(std::move(member));
    }
    plan.volumes.push_back(std::move(volume));
  }
  return plan;
}

}  // namespace engine
