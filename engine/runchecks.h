// The checks before any change: everything a run needs is looked at before the first file,
// folder or key is made, so that a run that cannot succeed never starts. The install action
// runs them; a run started without them (the engine's own tests) runs them itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/runplan.h"

namespace engine {

// The run's folders for an installation folder: the staging folder (TEMP, or TEMP\SETUPn
// when a TEMP is there already) and the backup folder (SETUPBAK, or SETUPBAKn), each the
// first name that nothing holds yet. Nothing is made.
RunFolders ChooseRunFolders(const std::string& installDir, const std::string& systemDir);

// Every volume's catalogue, volume 1 first. ERunFailed (damaged data naming the volume)
// when a volume is missing or its catalogue cannot be read.
std::vector<VolumeCatalogue> ReadCatalogues();

// The plan's own checks: a volume without a file, a member that may not be placed, a path
// longer than Windows allows, a link or junction among the folders the members go to (below
// the installation and system folders). ERunFailed for the first that fails.
void CheckPlan(const RunPlan& plan, const RunFolders& folders);

// Room the run needs on a drive.
struct SpaceNeed {
  std::string drive;      // "C:"
  std::string folder;     // an existing folder on it (where the figure is asked)
  uint64_t bytes = 0;     // needed
};
// On the installation folder's drive: every member (skipped ones stay staged until the
// end), the uninstall list twice, the journal, 1% more and a cluster per file. On the
// system folder's drive: the system members newer than the files there, and the largest of
// them once more (a copy is made before the earlier one steps aside). One need per drive.
std::vector<SpaceNeed> SpaceNeeds(const RunPlan& plan, const RunFolders& folders);

// The first drive without room for its need (the "full disk" failure and its figures), or
// nothing when there is room everywhere.
struct SpaceShortage {
  SpaceNeed need;
  uint64_t freeBytes = 0;
};
std::optional<SpaceShortage> CheckFreeSpace(const RunPlan& plan, const RunFolders& folders);

// Megabytes for the "full disk" text: needed rounded up, free rounded down.
uint64_t MegabytesUp(uint64_t bytes);
uint64_t MegabytesDown(uint64_t bytes);

}  // namespace engine
