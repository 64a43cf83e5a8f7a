// Inside the POSIX backend: turning Windows paths into host paths, the state of the drive
// map and the "in use" marks, shared by the files, registry and shell parts.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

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

// The error for a failed system call (errno), telling a missing file from a missing folder
// on the way by looking at the parent of `hostPath`.
FsError FromErrno(int error, const std::string& hostPath);

}  // namespace platform::posix
