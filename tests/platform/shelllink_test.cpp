// Shortcut files: our Shell Link writer and reader agree, the backend's shortcut (the
// shell's own object on Windows, our writer on POSIX) reads back with our reader, and
// damaged files are refused without reading outside them.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/shelllink_format.h"
#include "tests/platform/scratch.h"

namespace {

using platform::FsError;
using platform::ShellLinkData;
using platform_test::ScratchFolder;
using platform_test::WriteBytes;

void ExpectSameLink(const ShellLinkData& actual, const ShellLinkData& expected) {
  EXPECT_EQ(actual.target, expected.target);
  EXPECT_EQ(actual.arguments, expected.arguments);
  EXPECT_EQ(actual.workingDirectory, expected.workingDirectory);
}

TEST(ShellLink, WriterAndReaderAgree) {
  const ShellLinkData cases[] = {
      {"C:\\Program Files\\LM4\\lm4.exe", "", "C:\\Program Files\\LM4", "", "", 0},
      {"C:\\windows\\system32\\delvora.exe", "\"C:\\Program Files\\LM4\\UNINST\\zidid1o1_0.log\"",
       "C:\\Program Files\\LM4\\UNINST", "Удаление", "C:\\x.ico", 3},
      {"D:\\Задачник\\Описание.txt", "", "", "", "", 0},
  };
  for (const ShellLinkData& link : cases) {
    SCOPED_TRACE(link.target);
    const auto parsed = platform::shelllink::Parse(platform::shelllink::Build(link));
    ASSERT_TRUE(parsed.has_value());
    ExpectSameLink(*parsed, link);
    EXPECT_EQ(parsed->description, link.description);
    EXPECT_EQ(parsed->iconLocation, link.iconLocation);
    EXPECT_EQ(parsed->iconIndex, link.iconIndex);
  }
}

TEST(ShellLink, CreatedShortcutReadsBack) {
  ScratchFolder dir;
  WriteBytes(dir / "Программа.exe", "MZ");
  const ShellLinkData link{dir / "Программа.exe", "/q \"a b\"", dir.Path(), "", "", 0};
  const std::string linkPath = dir / "ZI did 1O Readme.lnk";
  ASSERT_EQ(platform::CreateShellLink(linkPath, link), FsError::None);
  const auto read = platform::ReadShellLink(linkPath);
  ASSERT_TRUE(read.has_value());
  ExpectSameLink(*read, link);

  EXPECT_NE(platform::CreateShellLink(dir / "no\\folder\\x.lnk", link), FsError::None);
  EXPECT_EQ(platform::ReadShellLink(dir / "missing.lnk"), std::nullopt);
}

TEST(ShellLink, DamagedFilesAreRefused) {
  const std::vector<uint8_t> good = platform::shelllink::Build(
      {"C:\\Program Files\\LM4\\lm4.exe", "-x", "C:\\Program Files\\LM4", "text", "C:\\i.ico", 1});
  // Every cut before the string data ends must be refused; nothing may read past the end.
  for (size_t length = 0; length < good.size() - 4; ++length) {
    SCOPED_TRACE(length);
    EXPECT_EQ(platform::shelllink::Parse(std::vector<uint8_t>(good.begin(), good.begin() + length)),
              std::nullopt);
  }
  struct Case { const char* what; size_t offset; uint8_t value; };
  const Case corruptions[] = {
      {"header size", 0, 0x4D},
      {"class id", 4, 0x02},
      {"link info size beyond the end", 76, 0xFF},
      {"link info header size beyond the structure", 80, 0xF0},
      {"Unicode base path offset beyond the structure", 104, 0xF0},
  };
  for (const Case& c : corruptions) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bad = good;
    bad[c.offset] = c.value;
    if (c.offset >= 76) bad[c.offset + 1] = 0x7F;  // make the damage large
    EXPECT_EQ(platform::shelllink::Parse(bad), std::nullopt);
  }
  ScratchFolder dir;
  WriteBytes(dir / "text.lnk", "not a shortcut at all");
  EXPECT_EQ(platform::ReadShellLink(dir / "text.lnk"), std::nullopt);
}

}  // namespace
