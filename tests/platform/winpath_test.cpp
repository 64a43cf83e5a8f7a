// Windows path helpers: joining, splitting and drive roots, the text rules every layer
// builds its paths with.
#include "platform/winpath.h"

#include <gtest/gtest.h>

namespace {

// The cases show that exactly one backslash ends up between the parts, whether the folder already
// ends with one or the name starts with one. An empty part yields the other part unchanged.
TEST(WinPath, JoinAddsOneBackslash) {
  EXPECT_EQ(winpath::Join("C:", "a"), "C:\\a");
  EXPECT_EQ(winpath::Join("C:\\x\\", "a\\b"), "C:\\x\\a\\b");
  EXPECT_EQ(winpath::Join("C:\\x", "\\a"), "C:\\x\\a");
  EXPECT_EQ(winpath::Join("", "a"), "a");
  EXPECT_EQ(winpath::Join("C:\\x", ""), "C:\\x");
}

// The folder is everything before the last backslash, or the drive alone for "C:a.b". The
// extension starts at the last dot of the file name only, so "a.tar.gz" gives ".gz" and
// "C:\x.d\readme" gives none despite the dot in its folder.
TEST(WinPath, SplitsFolderNameAndExtension) {
  struct Case { const char* path; const char* folder; const char* name; const char* ext; };
  const Case cases[] = {
      {"C:\\x\\a.txt", "C:\\x", "a.txt", ".txt"},
      {"C:\\a", "C:", "a", ""},
      {"C:a.b", "C:", "a.b", ".b"},
      {"a.tar.gz", "", "a.tar.gz", ".gz"},
      {"C:\\x.d\\readme", "C:\\x.d", "readme", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(winpath::FolderOf(c.path), c.folder);
    EXPECT_EQ(winpath::FileNameOf(c.path), c.name);
    EXPECT_EQ(winpath::ExtensionOf(c.path), c.ext);
  }
}

// A dot in a folder name is left alone: "C:\x.d\setup" has no extension, so ".ini" is appended
// rather than replacing "d\setup".
TEST(WinPath, ChangeExtensionTouchesOnlyTheLastComponent) {
  EXPECT_EQ(winpath::ChangeExtension("C:\\x\\setup.exe", ".dat"), "C:\\x\\setup.dat");
  EXPECT_EQ(winpath::ChangeExtension("C:\\x.d\\setup", ".ini"), "C:\\x.d\\setup.ini");
  EXPECT_EQ(winpath::ChangeExtension("backup.zip", ".003"), "backup.003");
}

// Only the trailing backslash goes, and a drive root becomes the bare "C:". IsDriveRoot accepts
// both that form and a lowercase "c:\".
TEST(WinPath, DriveRoots) {
  EXPECT_EQ(winpath::DropTrailingBackslash("C:\\"), "C:");
  EXPECT_EQ(winpath::DropTrailingBackslash("D:\\Work\\"), "D:\\Work");
  EXPECT_EQ(winpath::DropTrailingBackslash("D:\\Work"), "D:\\Work");
  EXPECT_TRUE(winpath::IsDriveRoot("C:"));
  EXPECT_TRUE(winpath::IsDriveRoot("c:\\"));
  EXPECT_FALSE(winpath::IsDriveRoot("C:\\x"));
  EXPECT_TRUE(winpath::IsAbsolute("C:\\x"));
  EXPECT_FALSE(winpath::IsAbsolute("x\\y"));
  // Only a path with a drive and a separator, or a UNC path, names a place by itself.
  const std::pair<const char*, bool> qualified[] = {
      {"C:\\x", true}, {"c:/x", true},   {"C:\\", true}, {"\\\\server\\share", true},
      {"C:x", false},  {"C:", false},    {"\\x", false}, {"x\\y", false},
      {"", false},     {"1:\\x", false},
  };
  // "C:x" is relative to the drive's current folder and "\x" to the current drive, so neither
  // qualifies. "1:\x" fails because its drive is not a letter, while "c:/x" passes with a forward
  // slash.
  for (const auto& [path, expected] : qualified)
    EXPECT_EQ(winpath::IsFullyQualified(path), expected) << path;
  EXPECT_EQ(winpath::ToBackslashes("a/b/c"), "a\\b\\c");
}

}  // namespace
