// Drive C: for the native platform tests: a sandbox in a temporary host folder, removed
// when the test program ends.
#include <unistd.h>

#include <filesystem>

#include "platform/platform.h"
#include "tests/platform/scratch.h"

namespace platform_test {
namespace {

struct HostSandbox {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("platform-tests-" + std::to_string(getpid()));
  HostSandbox() { platform::SetSandboxRoot(folder.string()); }
  ~HostSandbox() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

}  // namespace

void PrepareTestDrive() {
  static HostSandbox sandbox;
}

bool MakeLink(const std::string& link, const std::string& target, bool) {
  return symlink(platform::WindowsToHostPath(target).c_str(),
                 platform::WindowsToHostPath(link).c_str()) == 0;
}

}  // namespace platform_test
