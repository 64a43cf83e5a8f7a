// Why a run cannot go on, and the text that names the real cause: damaged data sends the
// user to the volumes, a full disk to the disk, a folder that cannot be made to its path.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "platform/exceptions.h"
#include "platform/platform.h"

namespace engine {

struct RunFailure {
  enum class Cause {
    DamagedData,       // a volume missing, unreadable or damaged (the volume is named)
    DiskFull,          // no room on `path`'s drive
    CannotMakeFolder,  // a folder the run needs (`path`, `error`)
    CannotWriteFile,   // a file the run writes (`path`, `error`)
    PathTooLong,       // a path longer than Windows allows (`path`)
    MemberRefused,     // `member` of volume `volume` may not be placed
    CompletionFailed,  // the uninstall list (`path`, `error`) could not be written
  };
  Cause cause = Cause::DamagedData;
  int volume = 1;
  std::string path;
  std::string member;
  platform::FsError error = platform::FsError::Other;
};

// A run that cannot go on: the rollback follows.
class ERunFailed : public platform::Exception {
 public:
  explicit ERunFailed(RunFailure failure);
  const RunFailure& Failure() const { return failure_; }

 private:
  RunFailure failure_;
};

// The failure an error that left the extraction or the completion stands for: a file-system
// error with a full disk or a path too long as its cause says so; anything else that came
// out of a volume is damaged data of volume `volume`.
RunFailure FailureOf(const std::exception& error, int volume);

// The box text for a failure. `neededMB` and `freeMB` are the full disk's figures.
std::string RunFailureText(const RunFailure& failure, uint64_t neededMB, uint64_t freeMB);

// The drive of a path: "C:" of "C:\x\y" (the first two characters).
std::string DriveOf(const std::string& path);

}  // namespace engine
