// A disk that fills up under the installation log: whether it is full when the log opens,
// when gathered lines are flushed or when a full buffer is written, the log turns itself off
// without an exception, later events go nowhere, and a log opened afterwards works again.
#include <gtest/gtest.h>

#include <string>

#include "engine/installlog.h"
#include "platform/posix/sandbox.h"
#include "tests/engine/installlog_fixture.h"

namespace engine_test {
namespace {

using engine::InstallLog;

class InstallLogFullDisk : public InstallLogTest {
 protected:
  void TearDown() override {
    platform::posix::LimitWrites(-1);
    InstallLogTest::TearDown();
  }
};

TEST_F(InstallLogFullDisk, TurnsTheLogOffAndTheRunGoesOn) {
  const std::string line(100, 'x');
  const struct {
    const char* name;
    int64_t roomAtOpen;     // -1: no limit until the log is open
    int64_t roomAfterOpen;  // what the disk takes once the log is open
    bool flush;             // write the lines by Flush (otherwise by filling the buffer)
  } cases[] = {
      {"full at open", 0, 0, true},
      {"the mark fits, nothing more", 3, 0, true},
      {"fills at a flush", -1, 500, true},
      {"fills while lines gather", -1, 500, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder + "\\" + c.name + ".log";
    platform::posix::LimitWrites(c.roomAtOpen);
    const bool opened = InstallLog::Open(path);
    EXPECT_EQ(opened, c.roomAtOpen != 0) << "the byte-order mark is the log's write test";
    if (opened) {
      platform::posix::LimitWrites(c.roomAfterOpen);
      EXPECT_NO_THROW({
        const size_t lines = c.flush ? 20 : InstallLog::kFlushBytes / line.size() + 10;
        for (size_t i = 0; i < lines; ++i) InstallLog::Write(line);
        if (c.flush) InstallLog::Flush();
      });
      EXPECT_FALSE(InstallLog::IsOpen());
    }
    EXPECT_NO_THROW({
      InstallLog::Write(line);
      InstallLog::Flush();
      InstallLog::Close();
    });
    platform::posix::LimitWrites(-1);
    // Nothing beyond what the disk took, and the log can be opened again.
    EXPECT_LE(Bytes(path).size(), static_cast<size_t>(3 + c.roomAfterOpen));
    ASSERT_TRUE(InstallLog::Open(path));
    InstallLog::Write("after the disk had room again");
    InstallLog::Close();
    EXPECT_EQ(LogLines(path).size(), 1u);
  }
}

}  // namespace
}  // namespace engine_test
