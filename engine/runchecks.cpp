// The checks before any change.
#include "engine/runchecks.h"

#include <algorithm>
#include <map>
#include <set>

#include "archive/unzipper.h"
#include "engine/decisions.h"
#include "engine/descriptor.h"
#include "engine/fileops.h"
#include "engine/ownnames.h"
#include "engine/runfailure.h"
#include "platform/platform.h"
#include "platform/winpath.h"

namespace engine {

namespace {

// `base` or, when that is taken, `base` followed by 2, 3, ... (`first` is the number the
// second try starts with).
std::string FirstFreeName(const std::string& base, int first, bool numberAlways) {
  // With numberAlways false, `base` itself is returned when it has no attributes; otherwise
  // numbered names from `first` upward are tried, up to 1000 of them.
  if (!numberAlways && !platform::GetAttributes(base)) return base;
  for (int n = first; n < first + 1000; ++n) {
    const std::string name = base + std::to_string(n);
    if (!platform::GetAttributes(name)) return name;
  }
  return base + std::to_string(first + 1000);
}

// Volume defaults to 1 for failures that belong to no particular volume, such as path length.
RunFailure Failure(RunFailure::Cause cause, int volume = 1) {
  RunFailure failure;
  failure.cause = cause;
  failure.volume = volume;
  return failure;
}

}  // namespace

RunFolders ChooseRunFolders(const std::string& installDir, const std::string& systemDir) {
  RunFolders folders;
  folders.installDir = installDir;
  folders.systemDir = systemDir;
  // The staging folder is one the run makes, so removing it takes nothing else: TEMP when
  // it is not there, else a new folder inside it.
  const std::string temp = winpath::Join(installDir, own::kStagingFolder);
  // If TEMP already exists, numbering is forced, so the result is prefix1, prefix2 and so on,
  // never the bare prefix, and the staging folder is always one this run creates.
  folders.stagingDir =
      platform::GetAttributes(temp)
          ? FirstFreeName(winpath::Join(temp, own::kStagingSubfolderPrefix), 1, true)
          : temp;
  // Numbering starts at 2, so the backup folder is the bare name, then name2, name3 and so on.
  folders.backupDir = FirstFreeName(winpath::Join(installDir, own::kBackupFolder), 2, false);
  return folders;
}

std::vector<VolumeCatalogue> ReadCatalogues() {
  const SetupDescriptor& d = Descriptor;
  std::vector<VolumeCatalogue> volumes;
  for (int n = 1; n <= d.VolumeCount; ++n) {
    VolumeCatalogue catalogue;
    try {
      archive::TUnZipper zip;
      zip.SetZipName(winpath::Join(d.SourceDir, d.ArchiveName + VolumeSuffix(n)));
      zip.OpenArchive();
      for (int i = 0; i < zip.Count(); ++i) {
        const archive::TZipHeaderInfo& member = zip.Member(i);
        // A negative uncompressed size is clamped to 0 before it is widened to 64 bits.
        catalogue.push_back({zip.FullName(i), member.FileName().empty(),
                             static_cast<uint64_t>(std::max<int32_t>(member.UncompressedSize, 0)),
                             member.DateTime});
      }
    } catch (const std::exception&) {
      // Any exception while opening or listing volume n is reported as damaged data for that
      // volume.
      throw ERunFailed(Failure(RunFailure::Cause::DamagedData, n));
    }
    volumes.push_back(std::move(catalogue));
  }
  return volumes;
}

void CheckPlan(const RunPlan& plan, const RunFolders& folders) {
  // FirstEmptyVolume gives 0 when no volume is empty, which the if-initialiser treats as false.
  // The checks run in this order: empty volume, refused member, path length, links.
  if (const int empty = plan.FirstEmptyVolume()) throw ERunFailed(Failure(RunFailure::Cause::DamagedData, empty));
  if (const PlannedMember* refused = plan.FirstRefused()) {
    RunFailure failure = Failure(RunFailure::Cause::MemberRefused, refused->volume);
    failure.member = refused->path;
    throw ERunFailed(failure);
  }
  if (!plan.PathsFit()) {
    RunFailure failure = Failure(RunFailure::Cause::PathTooLong);
    // Reports the file path when it is over the limit; otherwise the folder path must be the one
    // that failed.
    failure.path = plan.longestFilePath > winpath::kMaxFilePath ? plan.longestFile : plan.longestFolder;
    throw ERunFailed(failure);
  }
  // Links: each folder a member goes to is looked at once.
  std::unordered_set<std::string> linkFree;
  for (const VolumePlan& volume : plan.volumes) {
    for (const PlannedMember& member : volume.files) {
      // Unplaced members are not checked. System members are checked below the system folder, all
      // others below the install folder.
      if (!member.Placed()) continue;
      const std::string& root = member.system ? folders.systemDir : folders.installDir;
      if (!IsLinkFreeBelow(root, member.target, &linkFree)) {
        RunFailure failure = Failure(RunFailure::Cause::MemberRefused, member.volume);
        failure.member = member.path;
        throw ERunFailed(failure);
      }
    }
  }
}

std::vector<SpaceNeed> SpaceNeeds(const RunPlan& plan, const RunFolders& folders) {
  // Falls back to 4096 bytes when the disk space query fails or reports a zero cluster size.
  const auto cluster = [](const std::string& folder) -> uint64_t {
    const auto space = platform::GetDiskSpace(folder);
    return space && space->clusterBytes > 0 ? space->clusterBytes : 4096;
  };
  const uint64_t installCluster = cluster(folders.installDir);

  uint64_t members = 0, listBytes = 0, journalBytes = 0;
  uint64_t systemBytes = 0, largestSystem = 0;
  size_t files = 0;
  for (const VolumePlan& volume : plan.volumes) {
    for (const PlannedMember& member : volume.files) {
      members += member.size;
      ++files;
      // Every member counts toward the journal estimate, whether or not it is placed.
      journalBytes += member.target.size() + 32;
      if (!member.Placed()) continue;
      if (!member.system) {
        listBytes += member.target.size() + 2;
        continue;
      }
      // A system member is copied in only where no file is, or a file older than it.
      if (platform::FileExists(member.target)) {
        const auto there = platform::GetLastWriteTime(member.target);
        const auto time = platform::DosToUnixTime(member.dosTime);
        // The member is not counted if either time cannot be read or the existing file is not
        // older.
        if (!there || !time || !IsNewer(*time, *there)) continue;
      }
      systemBytes += member.size;
      largestSystem = std::max(largestSystem, member.size);
    }
  }
  listBytes += 4096;  // the header and the shortcuts

  // Example: members 100000, listBytes 5000, journalBytes 3000, 10 files, cluster 4096 gives
  // 113000, then 113000 + 1130 + 40960 = 155090.
  uint64_t install = members + 2 * listBytes + journalBytes;
  install += install / 100 + files * installCluster;
  std::vector<SpaceNeed> needs;
  needs.push_back({DriveOf(folders.installDir), folders.installDir, install});
  if (systemBytes > 0) {
    // The largest system member is added once more on top of the total; on the install drive this
    // is merged into the first need.
    const uint64_t system = systemBytes + largestSystem;
    if (platform::AnsiSameText(DriveOf(folders.systemDir), needs[0].drive))
      needs[0].bytes += system;
    else
      needs.push_back({DriveOf(folders.systemDir), folders.systemDir, system});
  }
  return needs;
}

std::optional<SpaceShortage> CheckFreeSpace(const RunPlan& plan, const RunFolders& folders) {
  for (const SpaceNeed& need : SpaceNeeds(plan, folders)) {
    const auto space = platform::GetDiskSpace(need.folder);
    // A drive whose free space cannot be read is skipped. Only the first shortage found is
    // returned.
    if (space && space->freeBytes < need.bytes) return SpaceShortage{need, space->freeBytes};
  }
  return std::nullopt;
}

uint64_t MegabytesUp(uint64_t bytes) {
  // Rounds up to whole megabytes: 1 byte gives 1, 1048576 gives 1, 1048577 gives 2.
  return (bytes + (1u << 20) - 1) >> 20;
}

uint64_t MegabytesDown(uint64_t bytes) {
  // Rounds down to whole megabytes, so 1048575 bytes gives 0.
  return bytes >> 20;
}

}  // namespace engine
