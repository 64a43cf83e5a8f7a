// Why a run cannot go on, and its text.
#include "engine/runfailure.h"

#include "engine/texts.h"

namespace engine {

// The exception's message only joins the failure's path and member; the box text is built from the
// stored failure by RunFailureText.
ERunFailed::ERunFailed(RunFailure failure)
    : Exception("the run cannot go on: " + failure.path + failure.member),
      failure_(std::move(failure)) {}

RunFailure FailureOf(const std::exception& error, int volume) {
  // A failure that already says what went wrong passes through unchanged, keeping its own volume
  // rather than `volume`.
  if (const auto* failed = dynamic_cast<const ERunFailed*>(&error)) return failed->Failure();
  RunFailure failure;
  failure.volume = volume;
  const auto* file = dynamic_cast<const platform::FileErrorCause*>(&error);
  // Anything that is not a file-system error, or has no cause, stays at the defaults: DamagedData
  // of `volume` with an empty path.
  if (file == nullptr || !file->Cause()) return failure;  // damaged data of the volume
  failure.path = file->Path();
  failure.error = *file->Cause();
  switch (failure.error) {
    case platform::FsError::DiskFull:
      failure.cause = RunFailure::Cause::DiskFull;
      break;
    case platform::FsError::TooLong:
      failure.cause = RunFailure::Cause::PathTooLong;
      break;
    case platform::FsError::AccessDenied:
    case platform::FsError::InUse:
    case platform::FsError::Invalid:
    case platform::FsError::PathNotFound:
    // These disk-side errors become CannotWriteFile only when the error names a path. For example,
    // AccessDenied on "C:\TEMP\x" gives CannotWriteFile, but AccessDenied with an empty path falls
    // through to DamagedData.
    case platform::FsError::AlreadyExists:
      // Writing the staged copy failed for a reason of the disk, not of the data.
      if (!failure.path.empty()) {
        failure.cause = RunFailure::Cause::CannotWriteFile;
        break;
      }
      [[fallthrough]];
    // Every other error, NotFound and Other among them, is damaged data, with the path and error
    // still recorded.
    default:
      failure.cause = RunFailure::Cause::DamagedData;
      break;
  }
  return failure;
}

std::string RunFailureText(const RunFailure& failure, uint64_t neededMB, uint64_t freeMB) {
  using Cause = RunFailure::Cause;
  switch (failure.cause) {
    // DamagedData leaves the switch to share the closing rollback text.
    case Cause::DamagedData:
      break;
    case Cause::DiskFull:
      // Only this case uses `neededMB` and `freeMB`; every other cause ignores them.
      return DiskFullText(DriveOf(failure.path), neededMB, freeMB);
    case Cause::CannotMakeFolder:
      return CannotMakeFolderText(failure.path, failure.error);
    case Cause::CannotWriteFile:
      return CannotWriteFileText(failure.path, failure.error);
    case Cause::PathTooLong:
      return PathTooLongText(failure.path);
    case Cause::MemberRefused:
      return MemberRefusedText(failure.volume, failure.member);
    case Cause::CompletionFailed:
      return CompletionFailedText(failure.path, failure.error);
  }
  return RollBackText(failure.volume);
}

std::string DriveOf(const std::string& path) {
  // A path without "X:" in front, such as a UNC path, comes back whole. So the full-disk text then
  // names the whole path.
  return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : path;
}

}  // namespace engine
