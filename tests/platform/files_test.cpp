// The file and folder behaviour the setup relies on, the same against both backends: move
// never replaces, read-only files resist deletion, times round-trip at two-second
// resolution in local time, folders come with their parents, and bad paths give an error
// instead of a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/platform.h"
#include "tests/platform/scratch.h"

namespace {

using platform::FsError;
using platform_test::ReadBytes;
using platform_test::ScratchFolder;
using platform_test::WriteBytes;

// MoveFile never overwrites: with both names taken it returns AlreadyExists, and both files must
// still hold their own bytes, so nothing may be written before the refusal.
TEST(Files, MoveRefusesToReplaceAnExistingFile) {
  ScratchFolder dir;
  WriteBytes(dir / "new.txt", "new");
  WriteBytes(dir / "old.txt", "old");
  EXPECT_EQ(platform::MoveFile(dir / "new.txt", dir / "old.txt"), FsError::AlreadyExists);
  EXPECT_EQ(ReadBytes(dir / "old.txt"), "old");
  EXPECT_EQ(ReadBytes(dir / "new.txt"), "new");

  ASSERT_EQ(platform::CreateDirectory(dir / "sub"), FsError::None);
  // Paths are Windows-style, so "sub\\placed.txt" names a file inside the folder made just above;
  // the move succeeds and the source name disappears.
  EXPECT_EQ(platform::MoveFile(dir / "new.txt", dir / "sub\\placed.txt"), FsError::None);
  EXPECT_FALSE(platform::FileExists(dir / "new.txt"));
  EXPECT_EQ(ReadBytes(dir / "sub\\placed.txt"), "new");
  // A missing source gives NotFound, while a missing folder on the destination side gives
  // PathNotFound, so a caller can tell the two apart.
  EXPECT_EQ(platform::MoveFile(dir / "missing.txt", dir / "x.txt"), FsError::NotFound);
  EXPECT_EQ(platform::MoveFile(dir / "old.txt", dir / "no\\such\\x.txt"), FsError::PathNotFound);
}

TEST(Files, ReadOnlyFileResistsDeletionUntilTheAttributeIsCleared) {
  ScratchFolder dir;
  const std::string file = dir / "locked.dat";
  WriteBytes(file, "keep");
  ASSERT_EQ(platform::SetAttributes(file, platform::kAttrReadOnly | platform::kAttrArchive),
            FsError::None);
  EXPECT_EQ(*platform::GetAttributes(file) & platform::kAttrReadOnly, platform::kAttrReadOnly);

  // Delete, Open with Create and a copy over the file all fail with AccessDenied, and the contents
  // stay "keep" through all three.
  EXPECT_EQ(platform::DeleteFile(file), FsError::AccessDenied);
  FsError error = FsError::None;
  // Open returns null and reports its reason through the optional error pointer.
  EXPECT_EQ(platform::File::Open(file, platform::File::Mode::Create, &error), nullptr);
  EXPECT_EQ(error, FsError::AccessDenied);
  WriteBytes(dir / "other.dat", "other");
  // Passing false still fails here, so the refusal comes from the read-only attribute and not from
  // the copy's replace rule; CopyReplacesOnlyWhenAsked shows that false does replace a writable
  // file.
  EXPECT_EQ(platform::CopyFile(dir / "other.dat", file, false), FsError::AccessDenied);
  EXPECT_EQ(ReadBytes(file), "keep");

  // SetAttributes replaces the whole set rather than adding bits, so passing archive alone clears
  // read-only.
  ASSERT_EQ(platform::SetAttributes(file, platform::kAttrArchive), FsError::None);
  EXPECT_EQ(*platform::GetAttributes(file) & platform::kAttrReadOnly, 0u);
  EXPECT_EQ(platform::DeleteFile(file), FsError::None);
  EXPECT_FALSE(platform::FileExists(file));
}

TEST(Files, AttributesRoundTrip) {
  ScratchFolder dir;
  const std::string file = dir / "a.bin";
  WriteBytes(file, "x");
  EXPECT_EQ(*platform::GetAttributes(file) & platform::kAttrDirectory, 0u);
  EXPECT_EQ(*platform::GetAttributes(dir.Path()) & platform::kAttrDirectory,
            platform::kAttrDirectory);
  // Each entry replaces the previous set. The third turns on all four bits and the last turns
  // three of them off again, so clearing is checked as well as setting.
  const uint32_t cases[] = {
      platform::kAttrHidden | platform::kAttrArchive,
      platform::kAttrSystem,
      platform::kAttrReadOnly | platform::kAttrHidden | platform::kAttrSystem |
          platform::kAttrArchive,
      platform::kAttrArchive,
  };
  // Wine reports the archive attribute on every file, so only the others are compared.
  constexpr uint32_t kCompared =
      platform::kAttrReadOnly | platform::kAttrHidden | platform::kAttrSystem;
  for (uint32_t attributes : cases) {
    SCOPED_TRACE(attributes);
    ASSERT_EQ(platform::SetAttributes(file, attributes), FsError::None);
    // Both sides are masked with kCompared, so for hidden|archive only the hidden bit is compared.
    EXPECT_EQ(*platform::GetAttributes(file) & kCompared, attributes & kCompared);
  }
  // A missing path gives nullopt from GetAttributes but NotFound from SetAttributes.
  EXPECT_EQ(platform::GetAttributes(dir / "missing"), std::nullopt);
  EXPECT_EQ(platform::SetAttributes(dir / "missing", platform::kAttrArchive), FsError::NotFound);
}

// The time and attributes set on the file just written, before it is closed, are those that
// SetLastWriteTime and SetAttributes by path would give: a read-only file keeps its time,
// and a file emptied again gets the attributes asked for, whatever it had.
TEST(Files, TimeAndAttributesSetOnTheOpenFile) {
  ScratchFolder dir;
  const int64_t time = *platform::DosToUnixTime(0x2C4A6000);
  constexpr uint32_t kCompared =
      platform::kAttrReadOnly | platform::kAttrHidden | platform::kAttrSystem;
  struct Case {
    const char* what;
    std::optional<int64_t> time;
    std::optional<uint32_t> attributes;
    // When true, the file is first written and made hidden and system, so Create has to open over
    // it.
    bool existedHiddenBefore;  // an earlier file of the name was made hidden and system
  };
  const Case cases[] = {
      {"read-only with its time", time, platform::kAttrReadOnly | platform::kAttrArchive, false},
      {"normal, over a hidden system file", time, platform::kAttrNormal, true},
      {"hidden and system", time, platform::kAttrHidden | platform::kAttrSystem, false},
      {"time alone", time, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own file, named by the first four letters of its description ("read",
    // "norm", "hidd", "time"), so no case sees another's leftovers.
    const std::string file = dir / (std::string(c.what).substr(0, 4) + ".bin");
    if (c.existedHiddenBefore) {
      WriteBytes(file, "old");
      ASSERT_EQ(platform::SetAttributes(file, platform::kAttrHidden | platform::kAttrSystem),
                FsError::None);
    }
    {
      // The inner block closes the handle before the checks below, so they see what the file keeps
      // after close.
      auto open = platform::File::Open(file, platform::File::Mode::Create);
      ASSERT_NE(open, nullptr);
      ASSERT_EQ(open->Write("data", 4), 4);
      // Both arguments are optional, and nullopt leaves that part as Create made it.
      EXPECT_EQ(open->SetTimeAndAttributes(c.time, c.attributes), FsError::None);
    }
    EXPECT_EQ(platform::GetLastWriteTime(file), c.time);
    // With no attributes asked for, none of read-only, hidden or system may be set; for the
    // "normal" case this means the earlier hidden and system bits must not survive.
    const uint32_t expected = c.attributes ? *c.attributes : 0;
    EXPECT_EQ(*platform::GetAttributes(file) & kCompared, expected & kCompared);
    // Clears read-only so the scratch folder's files can be deleted, which
    // ReadOnlyFileResistsDeletion shows fails otherwise.
    platform::SetAttributes(file, platform::kAttrNormal);
  }
}

// A finished file moves to its place through the handle that wrote it, with MoveFile's
// results: never over another file, never into a missing folder; its time, attributes
// (a read-only file among them) and contents go with it.
TEST(Files, OpenFileMovesToItsPlaceWithoutASecondOpen) {
  ScratchFolder dir;
  const int64_t time = *platform::DosToUnixTime(0x2C4A6000);
  ASSERT_EQ(platform::CreateDirectory(dir / "sub"), FsError::None);
  WriteBytes(dir / "sub\\taken.txt", "earlier");
  {
    // CreateMovable is the mode that lets the open handle move the file; the loop further down
    // shows Read and Create handles get AccessDenied.
    auto open = platform::File::Open(dir / "staged.tmp", platform::File::Mode::CreateMovable);
    ASSERT_NE(open, nullptr);
    ASSERT_EQ(open->Write("new", 3), 3);
    // Time and read-only are set before the move, and the checks after closing show both travel
    // with the file.
    ASSERT_EQ(open->SetTimeAndAttributes(time, platform::kAttrReadOnly | platform::kAttrArchive),
              FsError::None);
    // The failed attempts give the same codes MoveFile gives: an occupied name, a missing folder,
    // and a 300-character name giving TooLong.
    EXPECT_EQ(open->MoveTo(dir / "sub\\taken.txt"), FsError::AlreadyExists);
    EXPECT_EQ(open->MoveTo(dir / "missing\\placed.txt"), FsError::PathNotFound);
    EXPECT_EQ(open->MoveTo(dir / (std::string(300, 'x') + ".txt")), FsError::TooLong);
    // None of the failed MoveTo calls moved anything, so the staged file is still in place for
    // another attempt.
    EXPECT_TRUE(platform::FileExists(dir / "staged.tmp"));
    // Only this attempt moves; the staging name is gone and the new one exists while the handle is
    // still open.
    EXPECT_EQ(open->MoveTo(dir / "sub\\placed.txt"), FsError::None);
    EXPECT_FALSE(platform::FileExists(dir / "staged.tmp"));
    EXPECT_TRUE(platform::FileExists(dir / "sub\\placed.txt"));
  }
  EXPECT_EQ(ReadBytes(dir / "sub\\placed.txt"), "new");
  EXPECT_EQ(ReadBytes(dir / "sub\\taken.txt"), "earlier");
  EXPECT_EQ(platform::GetLastWriteTime(dir / "sub\\placed.txt"), time);
  EXPECT_EQ(*platform::GetAttributes(dir / "sub\\placed.txt") & platform::kAttrReadOnly,
            platform::kAttrReadOnly);
  // Clears read-only so the moved file can be deleted with the scratch folder.
  platform::SetAttributes(dir / "sub\\placed.txt", platform::kAttrNormal);

  // Only a file created to be moved moves so.
  for (const auto mode : {platform::File::Mode::Read, platform::File::Mode::Create}) {
    // Read opens the existing file as it is; Create truncates it and writes "again", which is what
    // the file holds after the loop.
    auto other = platform::File::Open(dir / "sub\\taken.txt", mode);
    ASSERT_NE(other, nullptr);
    // Neither handle was created to be moved, so MoveTo refuses with AccessDenied and no moved.txt
    // appears.
    EXPECT_EQ(other->MoveTo(dir / "moved.txt"), FsError::AccessDenied);
    if (mode == platform::File::Mode::Create) {
      ASSERT_EQ(other->Write("again", 5), 5);
    }
  }
  EXPECT_EQ(ReadBytes(dir / "sub\\taken.txt"), "again");
  EXPECT_FALSE(platform::FileExists(dir / "moved.txt"));
}

// DOS time packs years since 1980 from bit 25, the month from bit 21, the day from bit 16, the
// hour from bit 11, the minute from bit 5, and seconds divided by two in the low five bits, so 29
// in the last field means second 58.
TEST(Files, LastWriteTimeRoundTripsAsDosTimeInLocalTime) {
  ScratchFolder dir;
  const std::string file = dir / "dated.txt";
  WriteBytes(file, "x");
  struct Case {
    const char* what;
    uint32_t dos;
  };
  const Case cases[] = {
      {"first DOS second", 0x00210000},  // 1980-01-01 00:00:00
      {"leap day", (44u << 25) | (2u << 21) | (29u << 16) | (13u << 11) | (7u << 5) | 21u},
      {"summer", (26u << 25) | (7u << 21) | (15u << 16) | (12u << 11) | (30u << 5) | 0u},
      {"winter, last second of a minute",
       (19u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u},
      {"last DOS second",
       (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case goes from DOS to Unix time, through the file by path, back to DOS, and through an
    // open handle; every step must give the same value.
    const auto unixTime = platform::DosToUnixTime(c.dos);
    ASSERT_TRUE(unixTime.has_value());
    ASSERT_EQ(platform::SetLastWriteTime(file, *unixTime), FsError::None);
    const auto readBack = platform::GetLastWriteTime(file);
    ASSERT_TRUE(readBack.has_value());
    EXPECT_EQ(*readBack, *unixTime);
    // Exact equality holds because every case has an even second, the only kind DOS time can hold.
    EXPECT_EQ(platform::UnixToDosTime(*readBack), c.dos);
    auto open = platform::File::Open(file, platform::File::Mode::Read);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->LastWriteTime(), unixTime);
  }
  // The time of a read-only file can still be set.
  ASSERT_EQ(platform::SetAttributes(file, platform::kAttrReadOnly), FsError::None);
  const int64_t someTime = *platform::DosToUnixTime(0x2C4A6000);
  EXPECT_EQ(platform::SetLastWriteTime(file, someTime), FsError::None);
  EXPECT_EQ(platform::GetLastWriteTime(file), someTime);
  // A missing file gives NotFound, not a silent success.
  EXPECT_EQ(platform::SetLastWriteTime(dir / "missing", someTime), FsError::NotFound);
}

TEST(DosTime, InvalidValuesAndClamping) {
  struct Case {
    const char* what;
    uint32_t dos;
  };
  // Each invalid value breaks one field and keeps the others valid. For example, "second 60" puts
  // 30 in the low field, and 30 doubled is 60; "all zero" fails because its month and day are
  // zero.
  const Case invalid[] = {
      {"month 0", (20u << 25) | (0u << 21) | (1u << 16)},
      {"month 13", (20u << 25) | (13u << 21) | (1u << 16)},
      {"day 0", (20u << 25) | (1u << 21) | (0u << 16)},
      {"30 February", (20u << 25) | (2u << 21) | (30u << 16)},
      {"29 February of 2001", (21u << 25) | (2u << 21) | (29u << 16)},
      {"hour 24", (20u << 25) | (1u << 21) | (1u << 16) | (24u << 11)},
      {"minute 60", (20u << 25) | (1u << 21) | (1u << 16) | (60u << 5)},
      {"second 60", (20u << 25) | (1u << 21) | (1u << 16) | 30u},
      {"all zero", 0},
  };
  for (const Case& c : invalid) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(platform::DosToUnixTime(c.dos), std::nullopt);
  }
  // Unix times outside the DOS range are clamped rather than refused: 400 days before the first
  // DOS second still gives 0x00210000, and 400 days past the last gives the last.
  const int64_t first = *platform::DosToUnixTime(0x00210000);
  EXPECT_EQ(platform::UnixToDosTime(first - 86400 * 400), 0x00210000u);
  const uint32_t last = (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;
  EXPECT_EQ(platform::UnixToDosTime(*platform::DosToUnixTime(last) + 86400 * 400), last);
  // An odd second is kept at the even second below it.
  EXPECT_EQ(platform::UnixToDosTime(first + 3), 0x00210001u);
}

TEST(Folders, CreatedWithTheirParents) {
  ScratchFolder dir;
  const std::string deep = dir / "a\\b\\c";
  // CreateDirectory makes one level only and gives PathNotFound when the parent is missing;
  // ForceDirectories makes every missing level.
  EXPECT_EQ(platform::CreateDirectory(deep), FsError::PathNotFound);
  EXPECT_EQ(platform::ForceDirectories(deep), FsError::None);
  EXPECT_TRUE(platform::DirectoryExists(dir / "a\\b"));
  EXPECT_TRUE(platform::DirectoryExists(deep));
  // A trailing backslash is accepted, and a folder that already exists is no error for
  // ForceDirectories, unlike CreateDirectory on the next line.
  EXPECT_EQ(platform::ForceDirectories(deep + "\\"), FsError::None);  // already there
  EXPECT_EQ(platform::CreateDirectory(deep), FsError::AlreadyExists);

  WriteBytes(dir / "a\\file", "x");
  // A file standing where a folder is needed, in the middle of the path or at its end, gives
  // AlreadyExists and stays a file.
  EXPECT_EQ(platform::ForceDirectories(dir / "a\\file\\sub"), FsError::AlreadyExists);
  EXPECT_EQ(platform::ForceDirectories(dir / "a\\file"), FsError::AlreadyExists);
  EXPECT_FALSE(platform::DirectoryExists(dir / "a\\file"));
  EXPECT_TRUE(platform::FileExists(dir / "a\\file"));

  // Only an empty folder is removed: "a\\b" still holds "c".
  EXPECT_EQ(platform::RemoveDirectory(dir / "a\\b"), FsError::NotEmpty);
  EXPECT_EQ(platform::RemoveDirectory(deep), FsError::None);
  EXPECT_FALSE(platform::DirectoryExists(deep));
  EXPECT_EQ(platform::RemoveDirectory(deep), FsError::NotFound);
  // For a file given to RemoveDirectory the test requires only some failure, not a particular
  // code, and the file must survive.
  EXPECT_NE(platform::RemoveDirectory(dir / "a\\file"), FsError::None);
  EXPECT_TRUE(platform::FileExists(dir / "a\\file"));
}

TEST(Files, CopyReplacesOnlyWhenAsked) {
  ScratchFolder dir;
  WriteBytes(dir / "src", "source bytes");
  WriteBytes(dir / "dst", "old");
  // The third argument refuses an existing destination when true and overwrites it when false; a
  // new name works either way.
  EXPECT_EQ(platform::CopyFile(dir / "src", dir / "dst", true), FsError::AlreadyExists);
  EXPECT_EQ(ReadBytes(dir / "dst"), "old");
  EXPECT_EQ(platform::CopyFile(dir / "src", dir / "dst", false), FsError::None);
  EXPECT_EQ(ReadBytes(dir / "dst"), "source bytes");
  EXPECT_EQ(platform::CopyFile(dir / "src", dir / "fresh", true), FsError::None);
  EXPECT_EQ(ReadBytes(dir / "fresh"), "source bytes");
  EXPECT_EQ(platform::CopyFile(dir / "missing", dir / "x", false), FsError::NotFound);
  // A failed copy leaves no destination file behind.
  EXPECT_FALSE(platform::FileExists(dir / "x"));
  EXPECT_EQ(platform::CopyFile(dir / "src", dir / "no\\such\\x", false), FsError::PathNotFound);
}

TEST(Files, MissingThingsGiveClearErrors) {
  ScratchFolder dir;
  struct Case {
    std::string path;
    FsError expected;
  };
  // A missing file in an existing folder is NotFound, and one whose folder is missing is
  // PathNotFound; every call in the loop must agree on which one it is.
  const Case cases[] = {
      {dir / "missing.txt", FsError::NotFound},
      {dir / "no-folder\\missing.txt", FsError::PathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_FALSE(platform::FileExists(c.path));
    EXPECT_EQ(platform::DeleteFile(c.path), c.expected);
    FsError error = FsError::None;
    EXPECT_EQ(platform::File::Open(c.path, platform::File::Mode::Read, &error), nullptr);
    EXPECT_EQ(error, c.expected);
    EXPECT_EQ(platform::GetLastWriteTime(c.path), std::nullopt);
  }
  FsError error = FsError::None;
  // Create into a missing folder fails with the same PathNotFound as Read does.
  EXPECT_EQ(platform::File::Open(dir / "no-folder\\new.txt", platform::File::Mode::Create, &error),
            nullptr);
  EXPECT_EQ(error, FsError::PathNotFound);
  // A folder where a file is expected.
  EXPECT_EQ(platform::DeleteFile(dir.Path()), FsError::AccessDenied);
  // Opening a folder as a file gives AccessDenied and leaves the folder in place; the error
  // variable is reused from the call above.
  EXPECT_EQ(platform::File::Open(dir.Path(), platform::File::Mode::Read, &error), nullptr);
  EXPECT_EQ(error, FsError::AccessDenied);
  EXPECT_TRUE(platform::DirectoryExists(dir.Path()));
}

TEST(Files, NamesBeyondAsciiAndNamesWindowsRefuses) {
  ScratchFolder dir;
  // The names hold UTF-8 letters outside ASCII, and each file stores its own name as content, so a
  // mix-up between names would show.
  const std::string names[] = {"Описание задачника.txt", "Ёлка ё.txt", "Ελληνικά 日本.txt"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    WriteBytes(dir / name, name);
    EXPECT_TRUE(platform::FileExists(dir / name));
    EXPECT_EQ(ReadBytes(dir / name), name);
  }
  const auto entries = platform::ListDirectory(dir.Path());
  ASSERT_TRUE(entries.has_value());
  for (const std::string& name : names) {
    // The listing must give back the same UTF-8 text; any_of is used because the test does not
    // rely on the listing's order.
    EXPECT_TRUE(std::any_of(entries->begin(), entries->end(), [&](const platform::DirEntry& e) {
      return e.name == name;
    })) << name;
  }
  // Characters Windows forbids in names, and bytes that are not valid UTF-8, must make Open fail
  // with Invalid before anything is created; CreateDirectory only has to fail.
  const std::string refused[] = {dir / "what?.txt", dir / "star*.txt", dir / "pipe|.txt",
                                 dir / "bad \xFF\xFE utf-8.txt", dir / "quote\".txt"};
  for (const std::string& path : refused) {
    SCOPED_TRACE(path);
    FsError error = FsError::None;
    EXPECT_EQ(platform::File::Open(path, platform::File::Mode::Create, &error), nullptr);
    EXPECT_EQ(error, FsError::Invalid);
    EXPECT_FALSE(platform::FileExists(path));
    EXPECT_NE(platform::CreateDirectory(path), FsError::None);
  }
}

TEST(Files, NamesMatchWithoutRegardToLetterCase) {
  ScratchFolder dir;
  WriteBytes(dir / "ReadMe.TXT", "x");
  // Case is ignored for Cyrillic as well as Latin letters, so "Папка" is found as "ПАПКА" and
  // "папка", and later parts of a path may differ in case from how they were created.
  ASSERT_EQ(platform::ForceDirectories(dir / "Папка"), FsError::None);
  EXPECT_TRUE(platform::FileExists(dir / "README.txt"));
  EXPECT_TRUE(platform::DirectoryExists(dir / "ПАПКА"));
  EXPECT_EQ(platform::ForceDirectories(dir / "ПАПКА\\Sub"), FsError::None);
  EXPECT_TRUE(platform::DirectoryExists(dir / "папка\\SUB"));
  EXPECT_EQ(platform::MoveFile(dir / "readme.txt", dir / "ПАПКА\\sub\\Moved.txt"), FsError::None);
  EXPECT_TRUE(platform::FileExists(dir / "Папка\\Sub\\MOVED.TXT"));
  EXPECT_EQ(platform::DeleteFile(dir / "папка\\sub\\moved.TXT"), FsError::None);
  EXPECT_EQ(platform::RemoveDirectory(dir / "ПАПКА\\SUB"), FsError::None);
  EXPECT_FALSE(platform::DirectoryExists(dir / "Папка\\Sub"));
}

// A link or reparse point is never written through: IsLink sees it (a dangling one too),
// creating a file at its path replaces the link itself, and deleting it deletes the link.
// FileExists and DirectoryExists look through links.
TEST(Files, LinksAreReplacedNotWrittenThrough) {
  ScratchFolder dir;
  WriteBytes(dir / "outside.txt", "outside");
  ASSERT_EQ(platform::CreateDirectory(dir / "folder"), FsError::None);
  struct Row {
    const char* link;
    const char* target;
    bool folder;
    bool fileExists;
  };
  // fileExists is true only for the link to an existing file, because FileExists follows the link:
  // a dangling link and a link to a folder both report false.
  const Row rows[] = {{"to-file.txt", "outside.txt", false, true},
                      {"dangling.txt", "missing.txt", false, false},
                      {"to-folder", "folder", true, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.link);
    const std::string link = dir / row.link;
    // MakeLink returns false where the system makes no symbolic links, and the rest of the test is
    // skipped.
    if (!platform_test::MakeLink(link, dir / row.target, row.folder))
      GTEST_SKIP() << "this system makes no symbolic links";
    EXPECT_TRUE(platform::IsLink(link));
    // FileOrLinkExists sees the link itself, which is why it is true even for the dangling one.
    EXPECT_TRUE(platform::FileOrLinkExists(link));
    EXPECT_EQ(platform::FileExists(link), row.fileExists);
    EXPECT_EQ(platform::DirectoryExists(link), row.folder);
    {
      FsError error = FsError::Other;
      // Create at the link's path must replace the link with a regular file; the checks after the
      // block show that the target is untouched.
      auto file = platform::File::Open(link, platform::File::Mode::Create, &error);
      ASSERT_NE(file, nullptr) << platform::DescribeFsError(error);
      EXPECT_EQ(file->Write("new", 3), 3);
    }
    EXPECT_FALSE(platform::IsLink(link));
    EXPECT_EQ(ReadBytes(link), "new");
    // The target keeps "outside", the dangling target was not created, and the folder is still a
    // folder.
    EXPECT_EQ(ReadBytes(dir / "outside.txt"), "outside");
    EXPECT_FALSE(platform::FileExists(dir / "missing.txt"));
    EXPECT_TRUE(platform::DirectoryExists(dir / "folder"));
  }
  ASSERT_TRUE(platform_test::MakeLink(dir / "link.txt", dir / "outside.txt", false));
  // Deleting a link removes only the link, and the file it pointed to keeps its contents.
  EXPECT_EQ(platform::DeleteFile(dir / "link.txt"), FsError::None);
  EXPECT_FALSE(platform::IsLink(dir / "link.txt"));
  EXPECT_EQ(ReadBytes(dir / "outside.txt"), "outside");
  EXPECT_FALSE(platform::IsLink(dir / "outside.txt"));
  EXPECT_FALSE(platform::IsLink(dir / "folder"));
  EXPECT_FALSE(platform::IsLink(dir / "nothing.txt"));
  EXPECT_TRUE(platform::FileOrLinkExists(dir / "outside.txt"));
  // FileOrLinkExists is false for a real folder and for a name with nothing behind it.
  EXPECT_FALSE(platform::FileOrLinkExists(dir / "folder"));
  EXPECT_FALSE(platform::FileOrLinkExists(dir / "nothing.txt"));
}

// Names created and removed by other programs are found without regard to case too, not
// only those this program made (natively, the backend keeps a listing per folder).
TEST(Files, NamesMadeByOthersMatchWithoutRegardToCase) {
  ScratchFolder dir;
  // Fifty files made by this program, then one made and removed without going through it.
  for (int i = 0; i < 50; ++i) WriteBytes(dir / ("Own" + std::to_string(i) + ".txt"), "own");
  EXPECT_TRUE(platform::FileExists(dir / "OWN7.TXT"));
  EXPECT_FALSE(platform::FileExists(dir / "OTHER.TXT"));
  // Past the file system's clock tick, so that the folder's time tells the change apart.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The file is written at the host path with the standard library, so the platform layer is not
  // told of it; FileExists must still find it whatever the case of the name.
  const std::filesystem::path other(platform::WindowsToHostPath(dir / "Other.txt"));
  std::ofstream(other) << "other";
  EXPECT_TRUE(platform::FileExists(dir / "OTHER.TXT"));
  // The second pause keeps the removal apart from the creation in the same way.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::filesystem::remove(other);
  EXPECT_FALSE(platform::FileExists(dir / "other.TXT"));
  // Files made earlier are still found after the changes made from outside.
  EXPECT_TRUE(platform::FileExists(dir / "own49.txt"));
}

TEST(Files, ListDirectoryGivesNamesKindsAndSizes) {
  ScratchFolder dir;
  WriteBytes(dir / "five", "12345");
  ASSERT_EQ(platform::CreateDirectory(dir / "folder"), FsError::None);
  auto entries = platform::ListDirectory(dir.Path());
  ASSERT_TRUE(entries.has_value());
  // The entries are sorted by name first, so the checks do not depend on the listing's order.
  std::sort(entries->begin(), entries->end(), [](auto& a, auto& b) { return a.name < b.name; });
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[0].name, "five");
  EXPECT_EQ((*entries)[0].size, 5u);
  EXPECT_EQ((*entries)[0].attributes & platform::kAttrDirectory, 0u);
  // The listed time must equal GetLastWriteTime for the same file.
  EXPECT_EQ((*entries)[0].lastWriteTime, platform::GetLastWriteTime(dir / "five"));
  EXPECT_EQ((*entries)[1].name, "folder");
  EXPECT_NE((*entries)[1].attributes & platform::kAttrDirectory, 0u);

  FsError error = FsError::None;
  // A missing folder gives PathNotFound; for a file given as the folder, only some error is
  // required.
  EXPECT_EQ(platform::ListDirectory(dir / "missing", &error), std::nullopt);
  EXPECT_EQ(error, FsError::PathNotFound);
  EXPECT_EQ(platform::ListDirectory(dir / "five", &error), std::nullopt);
  EXPECT_NE(error, FsError::None);
}

TEST(Files, ReadWriteSeekAndSize) {
  ScratchFolder dir;
  const std::string path = dir / "data.bin";
  {
    auto file = platform::File::Open(path, platform::File::Mode::Create);
    ASSERT_NE(file, nullptr);
    // Write returns the number of bytes written, and Size the file's length.
    EXPECT_EQ(file->Write("0123456789", 10), 10);
    EXPECT_EQ(file->Size(), 10);
    // Seek takes an offset and an origin (0 the start, 1 the current position, 2 the end) and
    // returns the new position. After "23" is read the position is 4; -1 from the end gives 9, -3
    // from there gives 6, and an unknown origin such as 7 gives -1.
    EXPECT_EQ(file->Seek(2, 0), 2);
    char two[2];
    EXPECT_EQ(file->Read(two, 2), 2);
    EXPECT_EQ(std::string(two, 2), "23");
    EXPECT_EQ(file->Seek(-1, 2), 9);
    EXPECT_EQ(file->Seek(-3, 1), 6);
    EXPECT_EQ(file->Seek(0, 7), -1);
  }
  // ReadDenyWrite opens for reading and keeps writers out.
  auto file = platform::File::Open(path, platform::File::Mode::ReadDenyWrite);
  ASSERT_NE(file, nullptr);
  char buffer[16];
  EXPECT_EQ(file->Read(buffer, sizeof buffer), 10);  // short only at the end
  // At the end of the file, Read returns 0.
  EXPECT_EQ(file->Read(buffer, sizeof buffer), 0);
  // Another reader is welcome while we deny writers.
  EXPECT_NE(platform::File::Open(path, platform::File::Mode::ReadDenyWrite), nullptr);
}

}  // namespace
