// Settings files read with the Windows profile rules (names without regard to case,
// 2048-byte value buffer, a missing file or key giving the default).
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/platform/profile_cases.h"
#include "tests/platform/scratch.h"

namespace {

using platform_test::ScratchFolder;
using platform_test::WriteBytes;

TEST(Profile, WindowsRules) {
  ScratchFolder dir;
  const std::string file = dir / "setup.ini";
  for (const auto& c : platform_test::ProfileCases()) {
    SCOPED_TRACE(c.what);
    WriteBytes(file, c.text);
    bool cut = true;
    EXPECT_EQ(platform::ReadProfileString(file, c.section, c.key, c.defaultValue, &cut),
              c.expected);
    // Only a value longer than the buffer is reported as cut.
    EXPECT_EQ(cut, c.expected.size() == platform::kProfileValueLimit);
  }
}

TEST(Profile, MissingFileGivesTheDefault) {
  ScratchFolder dir;
  EXPECT_EQ(platform::ReadProfileString(dir / "none.ini", "Main", "AutoRun", "0"), "0");
  EXPECT_EQ(platform::ReadProfileString(dir / "no\\folder.ini", "Main", "AutoRun", "1"), "1");
  EXPECT_EQ(platform::ReadProfileString(dir.Path(), "Main", "AutoRun", "1"), "1");  // a folder
}

TEST(Profile, WindowsCyrillicText) {
  ScratchFolder dir;
  const std::string file = dir / "setup.ini";
  for (const auto& c : platform_test::CyrillicProfileCases()) {
    SCOPED_TRACE(c.what);
    WriteBytes(file, c.text);
    EXPECT_EQ(platform::ReadProfileString(file, c.section, c.key, c.defaultValue), c.expected);
  }
  // "[Раздел]\r\nКлюч=%ProgramFilesDir%\Задачник\r\n" in Windows-1251.
  WriteBytes(file, platform::Utf8ToCp1251("[Раздел]\r\nКлюч=%ProgramFilesDir%\\Задачник\r\n"));
  EXPECT_EQ(platform::ReadProfileString(file, "РАЗДЕЛ", "ключ", ""), "%ProgramFilesDir%\\Задачник");
  WriteBytes(file, platform::Utf8ToCp1251("[Ёлка]\r\nЁж=ёжик\r\n"));
  EXPECT_EQ(platform::ReadProfileString(file, "ЁЛКА", "ёЖ", ""), "ёжик");
  WriteBytes(file, "\xEF\xBB\xBF[Main]\r\nInstallDir=D:\\Задачник\r\n");  // UTF-8 with its mark
  EXPECT_EQ(platform::ReadProfileString(file, "Main", "InstallDir", ""), "D:\\Задачник");
  std::string utf16 = "\xFF\xFE";  // UTF-16LE with its mark
  for (char16_t c : platform::Utf8ToUtf16("[Main]\r\nInstallDir=E:\\Ёлка\r\n")) {
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  WriteBytes(file, utf16);
  EXPECT_EQ(platform::ReadProfileString(file, "main", "installdir", ""), "E:\\Ёлка");
  // UTF-8 without a mark, as a modern editor saves it, is read as UTF-8; Windows-1251 text
  // that happens to be valid UTF-8 as well ("Р°" is "а" in it) is practically never written.
  WriteBytes(file, "[Раздел]\r\nКлюч=D:\\Задачник Ёлка\r\n");
  EXPECT_EQ(platform::ReadProfileString(file, "раздел", "КЛЮЧ", ""), "D:\\Задачник Ёлка");
  WriteBytes(file, platform::Utf8ToCp1251("[Main]\r\nInstallDir=D:\\Задачник\r\n"));
  EXPECT_EQ(platform::ReadProfileString(file, "Main", "InstallDir", ""), "D:\\Задачник");
}

}  // namespace
