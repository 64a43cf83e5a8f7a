// What the installation's safety rests on, the same against both backends: a file replaced
// by another in one step (never a moment without a file, never a folder or a read-only file
// replaced), changes made to reach the disk, the reason a read, write or seek stopped, and
// files deleted at the next start of the system.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/platform.h"
#include "tests/platform/scratch.h"

namespace {

using platform::FsError;
using platform_test::ReadBytes;
using platform_test::ScratchFolder;
using platform_test::WriteBytes;

TEST(Replace, MovesOverAFileButNeverOverAFolderOrAReadOnlyFile) {
  struct Row {
    const char* what;
    const char* target;  // in the scratch folder
    FsError expected;
  };
  const Row rows[] = {
      {"no file there", "fresh.txt", FsError::None},
      {"an earlier file", "old.txt", FsError::None},
      {"an earlier file in another spelling", "OLD.TXT", FsError::None},
      {"a read-only file", "read-only.txt", FsError::AccessDenied},
      {"a folder", "folder", FsError::AccessDenied},
      {"a folder that is missing on the way", "missing\\x.txt", FsError::PathNotFound},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ScratchFolder dir;
    WriteBytes(dir / "new.txt", "new bytes");
    WriteBytes(dir / "old.txt", "old");
    WriteBytes(dir / "read-only.txt", "kept");
    ASSERT_EQ(platform::SetAttributes(dir / "read-only.txt", platform::kAttrReadOnly),
              FsError::None);
    ASSERT_EQ(platform::CreateDirectory(dir / "folder"), FsError::None);
    const std::string target = dir / row.target;
    EXPECT_EQ(platform::MoveFileReplacing(dir / "new.txt", target), row.expected);
    if (row.expected == FsError::None) {
      EXPECT_EQ(ReadBytes(target), "new bytes");
      EXPECT_FALSE(platform::FileExists(dir / "new.txt"));
      const auto entries = platform::ListDirectory(dir.Path());
      ASSERT_TRUE(entries.has_value());
      EXPECT_EQ(entries->size(), std::string(row.target) == "fresh.txt" ? 4u : 3u);
    } else {
      EXPECT_EQ(ReadBytes(dir / "new.txt"), "new bytes");
      EXPECT_EQ(ReadBytes(dir / "read-only.txt"), "kept");
      EXPECT_TRUE(platform::DirectoryExists(dir / "folder"));
    }
    platform::SetAttributes(dir / "read-only.txt", platform::kAttrNormal);
  }
  ScratchFolder dir;
  EXPECT_EQ(platform::MoveFileReplacing(dir / "missing.txt", dir / "x.txt"), FsError::NotFound);
}

// A replaced file takes the attributes of the file that replaces it, not those it had.
TEST(Replace, TheNewFileKeepsItsOwnAttributes) {
  ScratchFolder dir;
  WriteBytes(dir / "list.new", "new list");
  WriteBytes(dir / "list.log", "old list");
  ASSERT_EQ(
      platform::SetAttributes(dir / "list.log", platform::kAttrHidden | platform::kAttrSystem),
      FsError::None);
  ASSERT_EQ(platform::MoveFileReplacing(dir / "list.new", dir / "list.log"), FsError::None);
  EXPECT_EQ(*platform::GetAttributes(dir / "list.log") &
                (platform::kAttrHidden | platform::kAttrSystem | platform::kAttrReadOnly),
            0u);
  EXPECT_EQ(ReadBytes(dir / "list.log"), "new list");
}

// The file itself under another spelling stays, read-only or not (Windows and the sandbox
// give it the new spelling; Wine 8 keeps the old one).
TEST(Replace, AFileByItselfInAnotherSpellingStays) {
  ScratchFolder dir;
  WriteBytes(dir / "readme.txt", "x");
  ASSERT_EQ(platform::SetAttributes(dir / "readme.txt", platform::kAttrReadOnly), FsError::None);
  EXPECT_EQ(platform::MoveFileReplacing(dir / "readme.txt", dir / "README.TXT"), FsError::None);
  const auto entries = platform::ListDirectory(dir.Path());
  ASSERT_TRUE(entries.has_value());
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_TRUE(platform::AnsiSameText(entries->front().name, "README.TXT"));
  EXPECT_EQ(ReadBytes(dir / "readme.txt"), "x");
  platform::SetAttributes(dir / "readme.txt", platform::kAttrNormal);
}

TEST(Flush, FilesAndFoldersReachTheDisk) {
  ScratchFolder dir;
  {
    auto file = platform::File::Open(dir / "journal", platform::File::Mode::Create);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->Write("step 1\n", 7), 7);
    EXPECT_EQ(file->Flush(), FsError::None);
    ASSERT_EQ(file->Write("step 2\n", 7), 7);
    EXPECT_EQ(file->Flush(), FsError::None);
    EXPECT_EQ(file->LastError(), FsError::None);
  }
  EXPECT_EQ(ReadBytes(dir / "journal"), "step 1\nstep 2\n");
  EXPECT_EQ(platform::FlushFolder(dir.Path()), FsError::None);
  EXPECT_EQ(platform::FlushFolder("C:"), FsError::None);
  EXPECT_EQ(platform::FlushFolder(dir / "missing"), FsError::NotFound);
  EXPECT_EQ(platform::FlushFolder(dir / "missing\\deeper"), FsError::PathNotFound);
  EXPECT_EQ(platform::FlushFolder(dir / "journal"), FsError::Invalid);
}

// LastError keeps the reason of the last read, write or seek that failed or came short.
TEST(Files, LastErrorTellsWhyAReadWriteOrSeekStopped) {
  ScratchFolder dir;
  WriteBytes(dir / "data.bin", "0123456789");
  auto file = platform::File::Open(dir / "data.bin", platform::File::Mode::Read);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->LastError(), FsError::None);
  char buffer[4];
  EXPECT_EQ(file->Seek(8, 0), 8);
  EXPECT_EQ(file->Read(buffer, 4), 2);  // the end of the file is no error
  EXPECT_EQ(file->LastError(), FsError::None);
  EXPECT_EQ(file->Seek(0, 7), -1);
  EXPECT_EQ(file->LastError(), FsError::Invalid);
  // Writing to a file opened for reading is refused.
  EXPECT_EQ(file->Seek(0, 0), 0);
  EXPECT_LE(file->Write("x", 1), 0);
  EXPECT_EQ(file->LastError(), FsError::AccessDenied);
  EXPECT_EQ(ReadBytes(dir / "data.bin"), "0123456789");
}

TEST(DeleteAtReboot, IsRecordedForTheNextStart) {
  ScratchFolder dir;
  const std::string held = dir / "Задачник.dll";
  WriteBytes(held, "in use until the restart");
  ASSERT_EQ(platform::DeleteFileAtReboot(held), FsError::None);
  const std::vector<std::string> pending = platform::FilesDeletedAtReboot();
  EXPECT_NE(std::find(pending.begin(), pending.end(), held), pending.end())
      << "not among " << pending.size() << " pending deletions";
  EXPECT_TRUE(platform::FileExists(held));  // nothing happens before the restart
  EXPECT_EQ(platform::DeleteFileAtReboot(dir / "missing.dll"), FsError::NotFound);
  EXPECT_EQ(platform::DeleteFileAtReboot(dir / "missing\\x.dll"), FsError::PathNotFound);
}

}  // namespace
