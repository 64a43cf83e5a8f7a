// Full paths by the system's rules: the same text in gives the same path out on both
// backends (natively against the POSIX emulation, under Wine against GetFullPathName).
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/winpath.h"

namespace {

// Forward slashes become backslashes, "." and ".." are resolved without climbing above the root or
// share, repeated separators collapse while a trailing one is kept, and dots and spaces ending a
// name are dropped, so "b. . " becomes "b".
TEST(FullPath, AbsolutePathsAreResolvedAsText) {
  struct Case {
    const char* path;
    const char* full;
  } cases[] = {
      {"C:\\LM4", "C:\\LM4"},
      {"C:/Program Files/LM4", "C:\\Program Files\\LM4"},
      {"C:\\a\\..\\b", "C:\\b"},
      {"C:\\..\\..\\x", "C:\\x"},
      {"C:\\a\\.\\b\\", "C:\\a\\b\\"},
      {"C:\\a\\\\\\b", "C:\\a\\b"},
      {"C:\\LM4\\\\", "C:\\LM4\\"},
      {"C:\\a.\\b", "C:\\a\\b"},
      {"C:\\a\\b. . ", "C:\\a\\b"},
      {"C:\\..", "C:\\"},
      {"C:\\Задачник\\..\\Ёлка", "C:\\Ёлка"},
      {"\\\\server\\share\\a\\..\\b", "\\\\server\\share\\b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(platform::FullPathName(c.path), std::optional<std::string>(c.full));
  }
}

TEST(FullPath, RelativePathsStartAtTheCurrentFolder) {
  const std::string current = platform::CurrentDirectory();
  ASSERT_GE(current.size(), 2u);
  // The first two characters of the current folder are its drive, such as "C:", which the
  // drive-relative forms below build on.
  const std::string drive = current.substr(0, 2);
  EXPECT_EQ(platform::FullPathName("sub\\x"), winpath::Join(current, "sub\\x"));
  EXPECT_EQ(platform::FullPathName("..\\LM4"), winpath::Join(winpath::FolderOf(current), "LM4"));
  // A leading backslash means the root of the current drive, while a drive with no backslash after
  // it, as in "C:sub", means the current folder on that drive.
  EXPECT_EQ(platform::FullPathName("\\top"), drive + "\\top");
  EXPECT_EQ(platform::FullPathName(drive + "sub"), winpath::Join(current, "sub"));
  // A drive that is not the current one starts at its root.
  const std::string other = (current[0] == 'Q' || current[0] == 'q') ? "R:" : "Q:";
  EXPECT_EQ(platform::FullPathName(other + "sub"), other + "\\sub");
}

TEST(FullPath, DeviceNamesAndBadText) {
  // A device name as the last part of a path, with or without an extension, becomes its device
  // path; followed by a backslash or inside a longer name it stays an ordinary name.
  EXPECT_EQ(platform::FullPathName("C:\\LM4\\CON"), "\\\\.\\CON");
  EXPECT_EQ(platform::FullPathName("C:\\LM4\\nul.txt"), "\\\\.\\nul");
  EXPECT_EQ(platform::FullPathName("C:\\LM4\\CON\\"), "C:\\LM4\\CON\\");  // not the last name
  EXPECT_EQ(platform::FullPathName("C:\\LM4\\CONSOLE"), "C:\\LM4\\CONSOLE");
  // Empty text and bytes that are not UTF-8 give nullopt.
  EXPECT_EQ(platform::FullPathName(""), std::nullopt);
  EXPECT_EQ(platform::FullPathName("C:\\\xff\xfe"), std::nullopt);
}

// DosDeviceName gives the device part of a name without extension, trailing dot, spaces or colon,
// or empty text when the name is no device: COM and LPT count only 1 to 9, and a leading dot
// disqualifies.
TEST(WinPath, DosDeviceNames) {
  struct Case {
    const char* name;
    const char* device;
  } cases[] = {
      {"CON", "CON"},  {"nul.txt", "nul"}, {"COM1 :", "COM1"}, {"lpt9", "lpt9"},
      {"Aux.", "Aux"}, {"COM0", ""},       {"LPT10", ""},      {"CONSOLE", ""},
      {"readme", ""},  {"", ""},           {".CON", ""},       {"PRN ", "PRN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(winpath::DosDeviceName(c.name), c.device);
  }
}

}  // namespace
