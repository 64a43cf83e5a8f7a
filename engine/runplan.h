// The run plan: everything a run will do with its members, worked out from the volumes'
// catalogues and the descriptor before anything is changed. The install action refuses a
// run on it (a member that may not be placed, a path that would be too long, too little
// room), the journal takes each volume's targets from it, and placement follows it (which
// member goes where, which staging folders the rest of the volume still needs).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One entry of a volume's catalogue, in the order the extraction meets it.
struct CatalogueEntry {
  std::string path;     // folders and name with backslashes; a folder entry ends in "\"
  bool folder = false;  // a folder entry: no file comes out of it
  uint64_t size = 0;    // uncompressed size
  uint32_t dosTime = 0; // the stored DOS date and time
};
using VolumeCatalogue = std::vector<CatalogueEntry>;

// Why a member may not be placed.
enum class Refusal {
  None,
  UnsafePath,     // it would leave its folder (a drive, "..", a stream, control characters)
  OwnFolder,      // it lands in the run's own folders or files (staging, backups, UNINST)
  OwnSystemName,  // a system file named like the backups of replaced system files
};

// What happens to one file member.
struct PlannedMember {
  int volume = 0;   // from 1
  int index = 0;    // in the volume's catalogue
  std::string path; // the member path, e.g. "ZIdid1O\readme.txt"
  uint64_t size = 0;
  uint32_t dosTime = 0;
  Refusal refused = Refusal::None;
  bool skipped = false;    // its top-level folder is in the skip list: extracted, not placed
  bool system = false;     // under "SYSTEM\": it goes to the system folder when newer
  bool preserved = false;  // it never replaces a file that is there
  bool baseFile = false;   // a required file of the base product: kept, never placed
  std::string target;      // its place (also for skipped members: where it would go)

  bool Placed() const { return refused == Refusal::None && !skipped && !baseFile; }
};

struct VolumePlan {
  std::vector<PlannedMember> files;  // the file members, in extraction order
  int folderEntries = 0;
};

// The folders a run works in (the install action picks the staging and backup folders'
// names before anything is made).
struct RunFolders {
  std::string installDir;
  std::string systemDir;
  std::string stagingDir;
  std::string backupDir;
};

// Where the volumes' members are extracted, and where a member of path `memberPath` waits
// there (under its file name alone).
std::string StagedMembersDir(const RunFolders& folders);
std::string StagedPath(const RunFolders& folders, const std::string& memberPath);

struct RunPlan {
  std::vector<VolumePlan> volumes;  // volume n at n - 1
  // The longest path the run will make, in UTF-16 units, and the path itself: a staged
  // file, a placed file, a backup, or a system file's temporary names beside it.
  size_t longestFilePath = 0;
  std::string longestFile;
  size_t longestFolderPath = 0;  // the longest folder the run makes
  std::string longestFolder;

  // The first refused member, or nullptr.
  const PlannedMember* FirstRefused() const;
  // A volume whose catalogue holds no file: damaged data. 0 when there is none.
  int FirstEmptyVolume() const;
  // The paths fit what Windows takes (winpath::kMaxFilePath, kMaxFolderPath).
  bool PathsFit() const;
  uint64_t TotalBytes() const;
  size_t FileCount() const;
};

// The plan of a run over `volumes` (volume 1 first) into `folders`, with the descriptor's
// skip list, preserved files and required files. Pure: it looks at nothing on disk.
RunPlan MakeRunPlan(const std::vector<VolumeCatalogue>& volumes, const RunFolders& folders);

// Why `path` may not be placed, judged as Windows names it: letters in any case, the
// trailing dots and blanks of each name dropped.
Refusal RefusalOf(std::string_view path);

// A path's names as Windows compares them: ANSI upper case, each name without its trailing
// dots and blanks ("Uninst .\x" is "UNINST\X").
std::string CanonicalPath(std::string_view path);

}  // namespace engine
