// A disk that takes fewer bytes than given (native build: the POSIX sandbox's write limit
// stands for a full disk or a quota). Any short write, the last flush of a member included,
// raises the error that ends the run, with the full disk and the file as its cause; the
// member gets no OnEndUnZip and its output is deleted.
#include <gtest/gtest.h>

#include <string>

#include "archive/unzipper.h"
#include "platform/exceptions.h"
#include "platform/platform.h"
#include "platform/posix/sandbox.h"
#include "support.h"
#include "toolkit/headless/driver.h"

namespace {

using archive::TUnZipper;

TEST(FullDisk, ShortWriteFailsTheMemberAndDeletesItsOutput) {
  std::string data(20000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 251);
  struct Row {
    const char* name;
    int64_t room;  // bytes the disk takes
  };
  // The member's 20,000 bytes go out as a block of 16,000 straight to the file while it is
  // written and the rest, held in the file stream's buffer, when it is closed.
  const Row rows[] = {{"nothing fits", 0},
                      {"the first buffer is cut", 5000},
                      {"the second buffer is cut", 8192 + 100},
                      {"the last flush is cut", 16384 + 100},
                      {"one byte short", 19999}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    toolkit::headless::Reset();
    archive_test::TempDir dir;
    archive_test::WriteFile(dir.File("test.zip"),
                            archive_test::BuildZip({{"big.bin", data}}).bytes);
    TUnZipper z;
    z.SetZipName(dir.File("test.zip"));
    z.SetDestDir(dir.File("out"));
    z.OverwriteMode = archive::Always;
    z.DoAll = true;
    bool ended = false;
    z.OnEndUnZip = [&](TUnZipper&, int, const std::string&) { ended = true; };
    platform::ForceDirectories(dir.File("out"));
    platform::posix::LimitWrites(row.room);
    try {
      z.UnZip();
      ADD_FAILURE() << "no write error";
    } catch (const platform::EInOutError& e) {
      EXPECT_EQ(e.Cause(), platform::FsError::DiskFull);
      EXPECT_EQ(e.Path(), dir.File("out\\big.bin"));
      EXPECT_EQ(e.Message().rfind("Cannot write " + dir.File("out\\big.bin"), 0), 0u)
          << e.Message();
    }
    platform::posix::LimitWrites(-1);
    EXPECT_FALSE(ended);
    EXPECT_FALSE(platform::FileExists(dir.File("out\\big.bin")));
  }
  // With room for every byte the same member comes out whole.
  archive_test::TempDir dir;
  archive_test::WriteFile(dir.File("test.zip"), archive_test::BuildZip({{"big.bin", data}}).bytes);
  TUnZipper z;
  z.SetZipName(dir.File("test.zip"));
  z.SetDestDir(dir.File("out"));
  z.DoAll = true;
  platform::posix::LimitWrites(20000);
  EXPECT_EQ(z.UnZip(), 1);
  platform::posix::LimitWrites(-1);
  EXPECT_EQ(archive_test::ReadFile(dir.File("out\\big.bin")), data);
}

}  // namespace
