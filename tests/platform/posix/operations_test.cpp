// The operation counter, the crash tests' hook: every call that changes the file system or
// the registry counts one (reads, looks and flushes none; a shortcut one with the file it
// writes), SETUP_KILL_AT=N ends the program by SIGKILL just before its Nth change, and
// SETUP_COUNT_OPERATIONS names the file the count goes to at a normal exit. The helper
// program makes a fixed series of changes in a sandbox of its own and reports the count
// after each step.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/platform.h"
#include "platform/posix/sandbox.h"
#include "tests/platform/helper_process.h"
#include "tests/platform/scratch.h"

namespace {

namespace fs = std::filesystem;

// The helper's steps and the count after each (tests/platform/helper).
struct Step {
  const char* name;
  uint64_t count;
};
const Step kSteps[] = {
    {"start", 0},
    {"force-directories", 2},      // two levels made
    {"create", 3},                 //
    {"write-twice", 5},            // each write
    {"flush-and-read", 5},         // flush, seek, read: nothing
    {"time-and-attributes", 6},    // on the open file
    {"copy", 7},                   //
    {"move", 8},                   //
    {"replace", 9},                //
    {"look", 9},                   // folder flush, existence, free space: nothing
    {"attributes-and-time", 11},   // by path, one each
    {"shell-link", 12},            // with the file it writes
    {"registry", 17},              // two writes, three deletions
    {"delete-at-reboot", 18},      //
    {"delete-create-remove", 21},  //
};
constexpr uint64_t kTotal = 21;

std::string HostText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A run of the helper in a fresh sandbox of its own.
struct HelperRun {
  fs::path root = fs::temp_directory_path() /
                  ("platform-operations-" + std::to_string(getpid()) + "-" + std::to_string(++n));
  fs::path sandbox = root / "c";
  fs::path report = root / "report.txt";
  fs::path count = root / "count.txt";
  int exitCode = 0;
  std::vector<std::string> lines;
  static inline int n = 0;

  explicit HelperRun(const std::string& killAt) {
    fs::create_directories(root);
    std::string windowsReport = "Z:" + report.string();
    for (char& c : windowsReport) c = c == '/' ? '\\' : c;
    std::vector<std::string> environment{"SETUP_SANDBOX=" + sandbox.string(),
                                         "SETUP_COUNT_OPERATIONS=" + count.string()};
    if (!killAt.empty()) environment.push_back("SETUP_KILL_AT=" + killAt);
    platform_test::HelperProcess helper({windowsReport, "operations"}, environment);
    exitCode = helper.Wait();
    std::istringstream text(HostText(report));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
  }
  ~HelperRun() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  bool Exists(const char* path) const { return fs::exists(sandbox / path); }
};

TEST(Operations, EachChangeCountsOneAndTheCountIsWrittenAtExit) {
  const HelperRun run("");
  ASSERT_EQ(run.exitCode, 0);
  ASSERT_EQ(run.lines.size(), std::size(kSteps));
  for (size_t i = 0; i < std::size(kSteps); ++i) {
    EXPECT_EQ(run.lines[i], std::string(kSteps[i].name) + " " + std::to_string(kSteps[i].count));
  }
  EXPECT_EQ(HostText(run.count), std::to_string(kTotal) + "\n");
  EXPECT_EQ(HostText(run.sandbox / "ops" / "deep" / "a.txt"), "first second");
  // A setting that is no number kills nothing.
  const HelperRun odd("soon");
  EXPECT_EQ(odd.exitCode, 0);
  EXPECT_EQ(HostText(odd.count), std::to_string(kTotal) + "\n");
}

// Killed just before its Nth change: every change before it is there, the Nth is not, and
// no count file is written.
TEST(Operations, KilledJustBeforeTheNthChange) {
  struct Row {
    uint64_t killAt;
    const char* lastStep;  // the last step the helper finished
    const char* present;   // a trace of the change before the Nth ("" for none)
    const char* absent;    // what the Nth change would have made or removed
  };
  const Row rows[] = {
      {1, "start", "", "ops"},
      {2, "start", "ops", "ops/deep"},
      {4, "create", "ops/deep/a.txt", ""},
      {9, "move", "ops/c.txt", ""},  // the replacement did not happen: c.txt stays
      {12, "attributes-and-time", "ops/deep/a.txt", "ops/a.lnk"},
      {21, "delete-at-reboot", "ops/empty", ""},  // made by the 20th, not removed
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("SETUP_KILL_AT=" + std::to_string(row.killAt));
    const HelperRun run(std::to_string(row.killAt));
    EXPECT_EQ(run.exitCode, -SIGKILL);
    ASSERT_FALSE(run.lines.empty());
    const std::string last = run.lines.back();
    EXPECT_EQ(last.substr(0, last.find(' ')), row.lastStep);
    EXPECT_LT(std::stoull(last.substr(last.find(' ') + 1)), row.killAt);
    if (*row.present) {
      EXPECT_TRUE(run.Exists(row.present)) << row.present;
    }
    if (*row.absent) {
      EXPECT_FALSE(run.Exists(row.absent)) << row.absent;
    }
    EXPECT_FALSE(fs::exists(run.count));
  }
}

TEST(Operations, CountedInTheProcessToo) {
  platform_test::ScratchFolder dir;
  const uint64_t before = platform::posix::OperationCount();
  platform_test::WriteBytes(dir / "a.txt", "a");            // create, write
  EXPECT_TRUE(platform::FileExists(dir / "a.txt"));         // nothing
  EXPECT_EQ(platform_test::ReadBytes(dir / "a.txt"), "a");  // nothing
  EXPECT_EQ(platform::DeleteFile(dir / "missing.txt"), platform::FsError::NotFound);  // nothing
  EXPECT_EQ(platform::DeleteFile(dir / "a.txt"), platform::FsError::None);            // one
  EXPECT_EQ(platform::posix::OperationCount() - before, 3u);
}

}  // namespace
