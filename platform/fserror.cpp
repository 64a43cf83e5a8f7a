// The texts of the platform's file-system errors.
#include "platform/fserror.h"

namespace platform {

// Each enumerator maps to a fixed English string literal, so the pointer stays valid for the whole
// run and the caller never frees it.
const char* DescribeFsError(FsError error) {
  switch (error) {
    case FsError::None:
      return "success";
    case FsError::NotFound:
      return "file not found";
    case FsError::PathNotFound:
      return "path not found";
    case FsError::AlreadyExists:
      return "file already exists";
    case FsError::InUse:
      return "file is in use";
    case FsError::AccessDenied:
      return "access denied";
    case FsError::NotEmpty:
      return "folder is not empty";
    case FsError::Invalid:
      return "invalid name";
    case FsError::DiskFull:
      return "disk is full";
    case FsError::TooLong:
      return "path is too long";
    // Other breaks out of the switch; it and any value outside the enumerators (an integer cast to
    // FsError) both end at the "system error" text below.
    case FsError::Other:
      break;
  }
  return "system error";
}

}  // namespace platform
