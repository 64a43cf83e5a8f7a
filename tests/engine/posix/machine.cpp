// The scenario machine natively: a fresh POSIX sandbox as drive C: for each test, files
// held "in use" through the sandbox's seam, and a shell script as the follow-up program.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "platform/posix/sandbox.h"
#include "tests/engine/scenario.h"

namespace engine_test {

std::string PrepareMachine() {
  static std::atomic<int> counter{0};
  const std::filesystem::path host =
      std::filesystem::temp_directory_path() /
      ("engine-tests-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(host);
  platform::SetSandboxRoot(host.string());
  return "C:";
}

void ReleaseMachine(const std::string&) {
  const std::string host = platform::WindowsToHostPath("C:");
  platform::SetSandboxRoot("");
  std::error_code ignored;
  // Read-only files and folders do not stop root, who runs these tests, nor remove_all.
  std::filesystem::remove_all(host, ignored);
}

void SetProgramPath(const std::string& path) {
  platform::posix::SetProgramPath(path);
}

struct HeldFile::Handle {};

HeldFile::HeldFile(const std::string& path) : path_(path) {
  platform::posix::SimulateInUse(path, true);
}

HeldFile::~HeldFile() {
  Release();
}

void HeldFile::Release() {
  platform::posix::SimulateInUse(path_, false);
}

bool HasLinks() {
  return true;
}

bool MakeFolderLink(const std::string& link, const std::string& target) {
  const std::string host = platform::WindowsToHostPath(link);
  std::filesystem::create_directories(std::filesystem::path(host).parent_path());
  return symlink(platform::WindowsToHostPath(target).c_str(), host.c_str()) == 0;
}

void InstallRecorder(const std::string& path) {
  const std::string host = platform::WindowsToHostPath(path);
  std::ofstream(host) << "#!/bin/sh\n"
                         "out=\"$(dirname \"$0\")/started.txt\"\n"
                         "pwd > \"$out.part\"\n"
                         "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out.part\"; done\n"
                         "echo '<end>' >> \"$out.part\"\n"
                         "mv \"$out.part\" \"$out\"\n";
  chmod(host.c_str(), 0755);
}

std::string RecordedFolder(const std::string& windowsFolder) {
  return platform::WindowsToHostPath(windowsFolder);
}

}  // namespace engine_test
