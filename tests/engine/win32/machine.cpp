// The scenario machine in the Windows build (under Wine): a fresh folder on the prefix's
// drive C: for each test, files held open as a running program holds them, and a small
// Windows program as the follow-up program.
#include <atomic>

#include "engine/fileops.h"
#include "platform/platform.h"
#include "tests/engine/scenario.h"

namespace engine_test {

std::string PrepareMachine() {
  static std::atomic<int> counter{0};
  const std::string root = "C:\\engine-tests\\machine" + std::to_string(counter++);
  engine::RemoveTree(root);
  platform::ForceDirectories(root);
  return root;
}

void ReleaseMachine(const std::string& root) {
  engine::RemoveTree(root);
}

void SetProgramPath(const std::string&) {}

bool HasLinks() {
  return false;
}

bool MakeFolderLink(const std::string&, const std::string&) {
  return false;
}  // the test program stands for the setup program

// Opened for reading without sharing deletion: Windows refuses to delete or move the file
// while the handle is open.
struct HeldFile::Handle {
  std::unique_ptr<platform::File> file;
};

HeldFile::HeldFile(const std::string& path)
    : path_(path), handle_(new Handle{platform::File::Open(path, platform::File::Mode::Read)}) {}

HeldFile::~HeldFile() = default;

void HeldFile::Release() {
  handle_->file.reset();
}

void InstallRecorder(const std::string& path) {
  platform::CopyFile(platform::HostToWindowsPath(ENGINE_RECORDER), path, false);
}

std::string RecordedFolder(const std::string& windowsFolder) {
  return windowsFolder;
}

}  // namespace engine_test
