// Inputs that once broke a decoder, or that are built to (fuzz/regressions/<target>/, one
// file per fault, named after it): each runs through the fuzz harness again and every check
// of the harness must hold (output never beyond the recorded size, whole blocks, CRC of what
// was written). Adding a file adds a case.
#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/harness.h"
#include "tests/decode/boxes.h"
#include "tests/decode/zip_walk.h"

namespace decode_test {
namespace {

namespace fs = std::filesystem;

TEST(Regressions, EveryFileRunsCleanThroughItsTarget) {
  const fs::path root = fs::path(SourceDir()) / "fuzz" / "regressions";
  ASSERT_TRUE(fs::is_directory(root)) << root.string();
  ResetBoxes();
  decode_fuzz::AnswerBoxes();
  int files = 0;
  for (const auto& dir : fs::directory_iterator(root)) {
    decode_fuzz::Target target;
    ASSERT_TRUE(decode_fuzz::TargetByName(dir.path().filename().string(), target))
        << dir.path().string();
    for (const auto& file : fs::directory_iterator(dir.path())) {
      SCOPED_TRACE(file.path().string());
      const Bytes input = ReadFileBytes(file.path().string());
      EXPECT_EQ(decode_fuzz::RunInput(target, input.data(), input.size()), "");
      ++files;
    }
  }
  ResetBoxes();
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace decode_test
