// The run's own names: the folders and files a run makes for itself beside the product,
// the registry value that finds an unfinished run, and the lock that keeps setups apart.
// Every part of the setup that makes, finds or refuses these names takes them from here.
#pragma once

#include <string>
#include <string_view>

namespace engine::own {

// Folders in the installation folder.
inline constexpr std::string_view kStagingFolder = "TEMP";  // where the volumes are extracted
// A run's staging folder inside a TEMP that was there before the run: SETUP1, SETUP2, ...
inline constexpr std::string_view kStagingSubfolderPrefix = "SETUP";
// The volumes' members are extracted into this folder of the staging folder, each under its
// file name alone: no folder is made and removed in the staging folder for each folder of
// the product, and the staging folder's other contents (the setup's own copy, which may
// have folders of its own) never meet a member's file.
inline constexpr std::string_view kStagedMembersFolder = "FILES";
// Files of the installation folder that a run replaces wait here, each at the path that
// mirrors its place, until the run has committed: SETUPBAK, or SETUPBAK2, ... when an
// earlier one is there.
inline constexpr std::string_view kBackupFolder = "SETUPBAK";
inline constexpr std::string_view kUninstallFolder = "UNINST";  // the uninstall list

// The uninstall list is written beside itself under this suffix and then replaces itself.
inline constexpr std::string_view kListNewSuffix = ".new";
// An earlier version of the setup moved the list aside under this suffix while replacing it.
inline constexpr std::string_view kListOldSuffix = ".old";

// A file of the system folder that a run replaces is renamed beside itself (the same
// volume, and a loaded DLL may be renamed) ...
inline constexpr std::string_view kSystemBackupSuffix = ".setupold";
// ... and the new one is copied beside it under this suffix before it is renamed into place.
inline constexpr std::string_view kSystemNewSuffix = ".setupnew";

// The run journal in the installation folder: what the run is about to change and where
// its backups are, so that a run that was stopped can be undone or finished.
inline constexpr std::string_view kJournalFile = "SETUPRUN.JNL";

// The registry value (HKEY_LOCAL_MACHINE, 32-bit view) naming the journal of an unfinished
// run, under SetupKey().
inline constexpr std::string_view kPendingRunValue = "PendingRun";

// The top-level names of the installation folder that belong to the run, not to the
// product: a member may not be placed under any of them.
inline constexpr std::string_view kOwnTopLevelNames[] = {kStagingFolder, kBackupFolder,
                                                         kUninstallFolder, kJournalFile};

// HKEY_LOCAL_MACHINE key of the setup's own values: SOFTWARE\<company>\<product>\Setup.
std::string SetupKey();
// The machine-wide lock that one setup at a time holds.
std::string LockName();

}  // namespace engine::own
