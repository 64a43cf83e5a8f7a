// Scratch folders and whole-file helpers shared by the platform tests.
#include "tests/platform/scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/platform.h"
#include "platform/winpath.h"

namespace platform_test {

// PrepareTestDrive runs first so that drive C: exists before any path on it is used; the static
// counter gives every scratch folder of the run its own name, even two made by one test.
ScratchFolder::ScratchFolder() {
  PrepareTestDrive();
  static int counter = 0;
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
  // Parameterized test names hold '/', which Windows paths take as a separator, so it would make
  // nested folders.
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  // For example, the third folder of the run, made in Replace.TheNewFileKeepsItsOwnAttributes, is
  // C:\platform-tests\Replace.TheNewFileKeepsItsOwnAttributes.3.
  path_ = "C:\\platform-tests\\" + name + "." + std::to_string(++counter);
  // Clears whatever an earlier run left under the same name, so the folder starts empty.
  RemoveTree(path_);
  const platform::FsError error = platform::ForceDirectories(path_);
  EXPECT_EQ(error, platform::FsError::None) << platform::DescribeFsError(error);
}

ScratchFolder::~ScratchFolder() {
  RemoveTree(path_);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  platform::FsError error = platform::FsError::None;
  auto file = platform::File::Open(path, platform::File::Mode::Create, &error);
  ASSERT_NE(file, nullptr) << path << ": " << platform::DescribeFsError(error);
  ASSERT_EQ(file->Write(bytes.data(), static_cast<int64_t>(bytes.size())),
            static_cast<int64_t>(bytes.size()));
}

std::string ReadBytes(const std::string& path) {
  auto file = platform::File::Open(path, platform::File::Mode::Read);
  if (!file) {
    ADD_FAILURE() << "cannot open " << path;
    return {};
  }
  // The buffer is sized from the file's length; a short read fails the test, and the unread tail
  // stays zero bytes.
  std::string bytes(static_cast<size_t>(file->Size()), '\0');
  EXPECT_EQ(file->Read(bytes.data(), static_cast<int64_t>(bytes.size())),
            static_cast<int64_t>(bytes.size()));
  return bytes;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  auto file = platform::File::Open(path, platform::File::Mode::Read);
  if (!file) return lines;
  // Both the size and the read count are clamped at zero, so a failure yields no lines rather than
  // a huge size_t.
  std::string text(static_cast<size_t>(std::max<int64_t>(file->Size(), 0)), '\0');
  text.resize(static_cast<size_t>(std::max<int64_t>(file->Read(text.data(), text.size()), 0)));
  size_t start = 0;
  // Text after the last '\n' is not a line, so WaitForLine matches a line only once it is fully
  // written.
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool WaitForLine(const std::string& path, const std::string& line) {
  // 1200 tries 50 ms apart, about a minute at most.
  for (int i = 0; i < 1200; ++i) {
    const std::vector<std::string> lines = ReadLines(path);
    if (std::find(lines.begin(), lines.end(), line) != lines.end()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

void RemoveTree(const std::string& folder) {
  const auto entries = platform::ListDirectory(folder);
  if (!entries) return;
  for (const platform::DirEntry& entry : *entries) {
    const std::string path = winpath::Join(folder, entry.name);
    if (entry.attributes & platform::kAttrDirectory) {
      RemoveTree(path);
    } else {
      // Archive alone replaces read-only, hidden and system, so the delete is not refused; any
      // failure is ignored.
      platform::SetAttributes(path, platform::kAttrArchive);
      platform::DeleteFile(path);
    }
  }
  platform::SetAttributes(folder, platform::kAttrDirectory);
  platform::RemoveDirectory(folder);
}

}  // namespace platform_test
