// Where members go: only the parts of a name that form the destination path are checked
// (with RecreateDirs false that is the file name alone), paths longer than Windows allows
// are refused before anything is created, many files in one folder come out with their
// names matched without regard to case, and read-only members keep their recorded time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/unzipper.h"
#include "platform/platform.h"
#include "platform/winpath.h"
#include "support.h"
#include "toolkit/headless/driver.h"

namespace {

using archive::TUnZipper;
using archive_test::BuildZip;
using archive_test::Member;

class Destination : public ::testing::Test {
 protected:
  void SetUp() override { toolkit::headless::Reset(); }
  void Use(const std::vector<Member>& members) {
    archive_test::WriteFile(dir_.File("test.zip"), BuildZip(members).bytes);
    zipper_.SetZipName(dir_.File("test.zip"));
    zipper_.SetDestDir(Out());
    zipper_.OverwriteMode = archive::Always;
    zipper_.DoAll = true;
    zipper_.OnSkippingFile = [&](TUnZipper&, archive::TSkipReason reason, const std::string& name,
                                 int) { skipped_.push_back(name + " " + std::to_string(reason)); };
  }
  std::string Out() const { return dir_.File("out"); }
  archive_test::TempDir dir_;
  TUnZipper zipper_;
  std::vector<std::string> skipped_;
};

// Names whose folder part climbs are harmless when folders are not recreated: the file goes
// to DestDir\FileName. Folder entries then stand for nothing and are neither counted nor
// reported. With RecreateDirs the folder part counts, less a RootDir prefix that it drops.
TEST_F(Destination, OnlyThePartsOfANameThatFormThePathAreChecked) {
  const std::vector<Member> members = {{"../up.txt", "1"},   {"a/../../b.txt", "2"},
                                       {"../", ""},          {"sub/", ""},
                                       {"C:..\\c.txt", "3"}, {"../pkg/d.txt", "4"}};
  auto unsafe = [](const std::string& name) {
    return name + " " + std::to_string(archive::srUnsafeName);
  };
  struct Row {
    bool recreateDirs;
    const char* rootDir;
    int numFiles;  // as OnStartUnZipInfo reports them
    int result;
    std::vector<std::string> skipped;
    std::vector<std::string> files;
  };
  const Row rows[] = {
      {false, "", 4, 4, {}, {"b.txt", "c.txt", "d.txt", "up.txt"}},
      {true,
       "",
       6,
       1,
       {unsafe("..\\up.txt"), unsafe("a\\..\\..\\b.txt"), unsafe("..\\"), unsafe("C:..\\c.txt"),
        unsafe("..\\pkg\\d.txt")},
       {}},
      {true,
       "..\\pkg",
       6,
       2,
       {unsafe("..\\up.txt"), unsafe("a\\..\\..\\b.txt"), unsafe("..\\"), unsafe("C:..\\c.txt")},
       {"d.txt"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("RecreateDirs ") + (row.recreateDirs ? "true" : "false") +
                 ", RootDir " + row.rootDir);
    archive_test::RemoveTree(Out());
    skipped_.clear();
    Use(members);
    zipper_.RecreateDirs = row.recreateDirs;
    zipper_.SetRootDir(row.rootDir);
    int numFiles = -1;
    zipper_.OnStartUnZipInfo = [&](TUnZipper&, int n, int64_t, bool&) { numFiles = n; };
    EXPECT_EQ(zipper_.UnZip(), row.result);
    EXPECT_EQ(numFiles, row.numFiles);
    EXPECT_EQ(skipped_, row.skipped);
    EXPECT_EQ(archive_test::ListTree(Out()), row.files);
    EXPECT_EQ(archive_test::ListTree(dir_.path()).size(), row.files.size() + 1);  // + test.zip
  }
}

// The Windows build passes paths without the "\\?\" prefix, so a file path is at most 259
// UTF-16 units and a folder 247. Longer ones are refused in both builds, before any folder is
// made for them; Cyrillic letters count one unit each, as Windows counts them.
TEST_F(Destination, PathsLongerThanWindowsAllowsAreRefusedBeforeAnythingIsCreated) {
  const size_t base = winpath::Utf16Length(Out()) + 1;  // "out\"
  ASSERT_LT(base, 100u);
  const std::string cyrillic = "\xD1\x8F";  // я: two bytes, one unit
  auto repeat = [](const std::string& s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
  };
  // Two folders of 60 letters, then a name that fills the file path up to a given length.
  const std::string folders = repeat(repeat(cyrillic, 60) + "/", 2);
  auto member = [&](size_t pathLength, const std::string& text) {
    Member m{folders + repeat("n", pathLength - base - 122), text};
    m.flags = 0x800;  // UTF-8 name
    return m;
  };
  Member longFolder{repeat(repeat("f", 60) + "/", 4) + repeat("g", 7) + "/x.txt", "folder"};
  ASSERT_GT(base + 4 * 61 + 7, winpath::kMaxFolderPath);
  Use({member(259, "fits"), member(260, "too long"), longFolder});
  zipper_.RecreateDirs = true;
  EXPECT_EQ(zipper_.UnZip(), 1);
  const std::string refused = std::string(" ") + std::to_string(archive::srPathTooLong);
  ASSERT_EQ(skipped_.size(), 2u);
  EXPECT_EQ(skipped_[0].substr(skipped_[0].size() - refused.size()), refused);
  EXPECT_EQ(skipped_[1].substr(skipped_[1].size() - refused.size()), refused);
  const std::vector<std::string> files = archive_test::ListTree(Out());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(*archive_test::ReadFile(Out() + "\\" + files[0]), "fits");
  EXPECT_FALSE(platform::DirectoryExists(Out() + "\\" + repeat("f", 60)));
}

// Thousands of new names in one folder, with members that differ from each other, or from a
// file already there, only in letter case: those are one file, as on Windows.
TEST_F(Destination, ManyFilesInOneFolderMatchTheirNamesWithoutCase) {
  std::vector<Member> members;
  for (int i = 0; i < 3000; ++i) members.push_back({"d/f" + std::to_string(i) + ".txt", ""});
  members.push_back({"d/Mixed.TXT", "first"});
  members.push_back({"D/mixed.txt", "second"});
  members.push_back({"d/f7.TXT", "seven"});
  platform::ForceDirectories(Out() + "\\D");
  archive_test::WriteFile(Out() + "\\D\\OLD.txt", "old");
  members.push_back({"d/old.TXT", "replaced"});
  Use(members);
  zipper_.RecreateDirs = true;
  EXPECT_EQ(zipper_.UnZip(), 3004);
  const std::vector<std::string> files = archive_test::ListTree(Out());
  EXPECT_EQ(files.size(), 3002u);
  EXPECT_EQ(*archive_test::ReadFile(Out() + "\\d\\MIXED.txt"), "second");
  EXPECT_EQ(*archive_test::ReadFile(Out() + "\\D\\F7.txt"), "seven");
  EXPECT_EQ(*archive_test::ReadFile(Out() + "\\D\\OLD.txt"), "replaced");
}

// The time is set before the attributes: a read-only file keeps the recorded time, not the
// time of its extraction.
TEST_F(Destination, ReadOnlyMembersKeepTheirRecordedTime) {
  Member readOnly{"ro.txt", "read only"};
  readOnly.externalAttributes = platform::kAttrReadOnly | platform::kAttrArchive;
  readOnly.dosDateTime = 0x3A2B6000;  // 2009-01-11 12:00:00
  Use({readOnly});
  EXPECT_EQ(zipper_.UnZip(), 1);
  const std::string file = Out() + "\\ro.txt";
  EXPECT_EQ(*platform::GetAttributes(file) & platform::kAttrReadOnly, platform::kAttrReadOnly);
  EXPECT_EQ(platform::GetLastWriteTime(file), platform::DosToUnixTime(readOnly.dosDateTime));
  platform::SetAttributes(file, platform::kAttrNormal);
}

}  // namespace
