// Drive C: for the native front-end tests: a sandbox in a temporary host folder, removed
// when the test program ends.
#include <unistd.h>

#include <filesystem>

#include "platform/platform.h"
#include "tests/front/support.h"

namespace front_test {
namespace {

struct HostSandbox {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("front-tests-" + std::to_string(getpid()));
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

}  // namespace front_test
