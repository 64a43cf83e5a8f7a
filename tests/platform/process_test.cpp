// The process-wide contracts, checked with a second process (platform_test_helper): the
// command line as Windows gives it, and the machine-wide lock, which one process holds at a
// time and the system frees when its holder is killed.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "tests/platform/helper_process.h"
#include "tests/platform/scratch.h"

namespace {

using platform_test::HelperProcess;
using platform_test::ReadLines;
using platform_test::ScratchFolder;
using platform_test::WaitForLine;

TEST(Process, CommandLineAsTheSystemGaveIt) {
  ScratchFolder dir;
  const std::string report = dir / "report.txt";
  HelperProcess helper({report, "command-line", "/DIR=C:\\LM4\\", "two words", "", "tab\there",
                        "/LOG=C:\\Журнал установки.log"});
  ASSERT_TRUE(helper.Started());
  ASSERT_EQ(helper.Wait(), 0);
  // Arguments holding a blank, a tab or nothing come in double quotes, the rest as given.
  const std::string expected =
      " command-line /DIR=C:\\LM4\\ \"two words\" \"\" \"tab\there\" "
      "\"/LOG=C:\\Журнал установки.log\"";
  ASSERT_TRUE(helper.CommandLine().ends_with(expected)) << helper.CommandLine();
  const auto lines = ReadLines(report);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], helper.CommandLine());
  EXPECT_FALSE(platform::CommandLine().empty());
}

TEST(Process, MachineLockIsHeldByOneProcessAndFreedWhenItsHolderDies) {
  ScratchFolder dir;
  const std::string name = "LM4PlatformTest";
  {
    auto own = platform::MachineLock::TryAcquire(name);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(platform::MachineLock::TryAcquire(name), nullptr);  // held, by this process too
    HelperProcess other({dir / "other.txt", "try-lock", name});
    EXPECT_EQ(other.Wait(), 1);
  }
  HelperProcess free({dir / "free.txt", "try-lock", name});
  EXPECT_EQ(free.Wait(), 0);  // let go when it was destroyed

  HelperProcess holder({dir / "holder.txt", "hold-lock", name});
  ASSERT_TRUE(holder.Started());
  ASSERT_TRUE(WaitForLine(dir / "holder.txt", "held"));
  EXPECT_EQ(platform::MachineLock::TryAcquire(name), nullptr);
  HelperProcess second({dir / "second.txt", "hold-lock", name});
  EXPECT_EQ(second.Wait(), 1);
  EXPECT_TRUE(WaitForLine(dir / "second.txt", "refused"));

  holder.Kill();  // no chance to let go: the system does it
  auto after = platform::MachineLock::TryAcquire(name);
  EXPECT_NE(after, nullptr);

  for (const char* bad : {"", "a\\b", "a/b"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(platform::MachineLock::TryAcquire(bad), nullptr);
  }
}

}  // namespace
