// The installation log's tests: a folder of their own on a machine of their own, and the
// log's file read back as lines.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/installlog.h"
#include "platform/platform.h"
#include "tests/engine/scenario.h"

namespace engine_test {

class InstallLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = PrepareMachine();
    folder = root_ + "\\logs";
    ASSERT_EQ(platform::ForceDirectories(folder), platform::FsError::None);
  }
  void TearDown() override {
    engine::InstallLog::Close();
    ReleaseMachine(root_);
  }

  std::string folder;

 private:
  std::string root_;
};

inline const std::string kByteOrderMark = "\xEF\xBB\xBF";

// The bytes of a file, "" when it cannot be read.
inline std::string Bytes(const std::string& path) {
  return ReadFile(path).value_or("");
}

// The lines of a log file after its byte-order mark, each without its CR LF; a failure when
// the mark is missing or a line does not end with CR LF.
inline std::vector<std::string> LogLines(const std::string& path) {
  const std::string bytes = Bytes(path);
  std::vector<std::string> lines;
  if (bytes.substr(0, 3) != kByteOrderMark) {
    ADD_FAILURE() << "no byte-order mark in " << path;
    return lines;
  }
  size_t start = 3;
  for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  EXPECT_EQ(start, bytes.size()) << "the file does not end with a whole line";
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a lone CR or LF: " << line;
  }
  return lines;
}

}  // namespace engine_test
