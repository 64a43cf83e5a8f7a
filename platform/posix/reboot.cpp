// Deleting files at the next start of the system, recorded as Windows records it: the value
// PendingFileRenameOperations of HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Session
// Manager holds pairs of NT paths ("\??\C:\..."), a source and a target, where an empty
// target means "delete". Nothing ever restarts the sandbox; tests read the record.
#include <sys/stat.h>

#include <cerrno>

#include "platform/posix/hostpath.h"

namespace platform {
namespace {

constexpr const char* kSessionManager = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr const char* kPendingOperations = "PendingFileRenameOperations";
constexpr const char* kNtPrefix = "\\??\\";

}  // namespace

FsError DeleteFileAtReboot(const std::string& path) {
  std::string host;
  if (const FsError error = posix::ToHost(path, &host); error != FsError::None) return error;
  struct stat st {};
  if (lstat(host.c_str(), &st) != 0) return posix::FromErrno(errno, host);
  const auto full = FullPathName(path);
  if (!full) return FsError::Invalid;
  posix::Operation operation;
  std::vector<std::string> pending =
      posix::RegReadLocalMachineMulti(kSessionManager, kPendingOperations)
          .value_or(std::vector<std::string>{});
  pending.push_back(kNtPrefix + *full);
  pending.push_back("");
  return posix::RegWriteLocalMachineMulti(kSessionManager, kPendingOperations, pending)
             ? FsError::None
             : FsError::AccessDenied;
}

std::vector<std::string> FilesDeletedAtReboot() {
  const std::vector<std::string> pending =
      posix::RegReadLocalMachineMulti(kSessionManager, kPendingOperations)
          .value_or(std::vector<std::string>{});
  std::vector<std::string> files;
  for (size_t i = 0; i + 1 < pending.size(); i += 2) {
    if (!pending[i + 1].empty()) continue;  // a rename, not a deletion
    const std::string& source = pending[i];
    files.push_back(source.rfind(kNtPrefix, 0) == 0 ? source.substr(4) : source);
  }
  return files;
}

}  // namespace platform
