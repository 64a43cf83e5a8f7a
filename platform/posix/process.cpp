// The process on POSIX: its command line as Windows would give it, the account it stands
// for (a test says "system account" through SETUP_SYSTEM_ACCOUNT=1), and the machine-wide
// lock, an flock that the kernel lets go when the process ends, however it ends.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/posix/hostpath.h"

namespace platform {
namespace {

bool SystemAccountSet() {
  const char* value = std::getenv("SETUP_SYSTEM_ACCOUNT");
  return value && std::string(value) == "1";
}

class FlockMachineLock final : public MachineLock {
 public:
  explicit FlockMachineLock(int fd) : fd_(fd) {}
  ~FlockMachineLock() override { close(fd_); }

 private:
  int fd_;
};

}  // namespace

std::string CommandLine() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string line;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    const std::string argument = all.substr(start, end - start);
    start = end + 1;
    if (!line.empty()) line += ' ';
    const bool quoted = argument.empty() || argument.find_first_of(" \t") != std::string::npos;
    line += quoted ? "\"" + argument + "\"" : argument;
  }
  return line;
}

bool RunsAsSystemAccount() {
  return SystemAccountSet();
}

bool HasInteractiveDesktop() {
  return !SystemAccountSet();
}

std::unique_ptr<MachineLock> MachineLock::TryAcquire(const std::string& name) {
  if (name.empty() || name.find_first_of("\\/") != std::string::npos) return nullptr;
  std::string host;
  if (posix::ToHost("C:\\windows\\" + name + ".lock", &host) != FsError::None) return nullptr;
  // Not inherited by programs this one starts: the lock is this process's alone.
  const int fd = open(host.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return nullptr;
  int locked = 0;
  do {
    locked = flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    close(fd);
    return nullptr;
  }
  return std::make_unique<FlockMachineLock>(fd);
}

}  // namespace platform
