// Inside the POSIX backend: turning Windows paths into host paths, the state of the drive
// map and the "in use" marks, shared by the files, registry and shell parts.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform::posix {

// The host path for a Windows path, following Windows' path rules: "/" and "\" alike, "."
// and ".." resolved without ever leaving the drive, trailing dots and blanks of a name
// dropped, and each existing name found without regard to letter case (as Wine does).
// FsError::Invalid for bad UTF-8 or characters Windows forbids in names, PathNotFound for a
// drive that is not mapped. `seen`, when given, tells what the lookup learnt of the host
// path itself, so that callers need not look again.
struct Seen {
  enum { Unknown, Absent, Present } what = Unknown;
  struct stat link {};  // lstat() of the path when Present
};
FsError ToHost(const std::string& windowsPath, std::string* hostPath, Seen* seen = nullptr);

// The host folder that holds drive C:, "" when there is none; lays it out on first use.
std::string SandboxRoot();

bool IsMarkedInUse(const std::string& hostPath);
// A file marked as a loaded program or library (SimulateLoaded): it refuses deletion,
// writing and replacement, but may be renamed on its volume, and its mark goes with it.
bool IsMarkedLoaded(const std::string& hostPath);
void MoveLoadedMark(const std::string& fromHost, const std::string& toHost);

// One change of the file system or the registry, counted (operations.cpp): each call that
// changes something holds one from just before its change to its end. Operations made
// inside another one are part of it and are not counted again.
class Operation {
 public:
  Operation();
  ~Operation();
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;
};

// The drive letter a path lies on: its own, or the current folder's for a path without one;
// 0 when there is none.
char DriveLetterOf(const std::string& windowsPath);

// The entry of host folder `folder` whose name equals `name` without regard to letter case
// (folder_listing.cpp keeps a listing per folder). `folderStat`, when given, is the folder's
// stat() just taken. The backend reports its own creations and removals, so the listings
// follow them without reading the folders again.
std::optional<std::string> FindWithoutCase(const std::string& folder, const std::string& name,
                                           const struct stat* folderStat = nullptr);
void NoteAdded(const std::string& hostPath);
void NoteRemoved(const std::string& hostPath);

// Writes the registry file of a fresh sandbox (registry.cpp) unless it is there already.
void CreateRegistryFileIfMissing(const std::string& hostFile);
// A multi-string value (REG_MULTI_SZ) under HKEY_LOCAL_MACHINE: nullopt when the key or
// value is absent or the value is of another kind; writing makes the key and counts one
// operation.
std::optional<std::vector<std::string>> RegReadLocalMachineMulti(const std::string& key,
                                                                 const std::string& name);
bool RegWriteLocalMachineMulti(const std::string& key, const std::string& name,
                               const std::vector<std::string>& items);

// The error for a failed system call (errno), telling a missing file from a missing folder
// on the way by looking at the parent of `hostPath`.
FsError FromErrno(int error, const std::string& hostPath);

}  // namespace platform::posix
