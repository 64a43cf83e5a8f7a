// Why a file-system call failed, in the platform's own terms. Shared by the platform's calls
// (platform.h) and by the exceptions that carry such a failure as their cause
// (exceptions.h), so that a caller can tell a full disk or a path too long from damaged data.
#pragma once

namespace platform {

enum class FsError {
  None,           // success
  NotFound,       // the file or folder does not exist
  PathNotFound,   // a folder on the way does not exist
  AlreadyExists,  // the target exists (move, copy without replace, create folder)
  InUse,          // sharing violation: another program holds the file open
  AccessDenied,   // read-only attribute, permissions, a folder where a file was expected
  NotEmpty,       // removing a folder that still holds entries
  Invalid,        // a name the file system cannot hold
  DiskFull,       // no room left: no space, no free entry, a quota reached
  TooLong,        // the path is longer than the system takes
  Other,          // anything else the system reported
};

// A short English description of an error ("file is in use", ...), for messages.
const char* DescribeFsError(FsError error);

}  // namespace platform
