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
  struct Case {
    const char* what;
    size_t offset;
    uint8_t value;
  };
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

namespace {

// A little-endian byte builder for hand-made shell link files.
struct Bytes {
  std::vector<uint8_t> data;
  Bytes& U8(uint32_t v) {
    data.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Bytes& U16(uint32_t v) { return U8(v).U8(v >> 8); }
  Bytes& U32(uint32_t v) { return U16(v).U16(v >> 16); }
  Bytes& Ascii(const std::string& s) {
    for (char c : s) U8(static_cast<uint8_t>(c));
    return U8(0);
  }
  Bytes& Utf16(const std::string& s) {
    for (char16_t c : platform::Utf8ToUtf16(s)) U16(c);
    return U16(0);
  }
  Bytes& Append(const Bytes& other) {
    data.insert(data.end(), other.data.begin(), other.data.end());
    return *this;
  }
  Bytes& Zeros(size_t n) {
    data.insert(data.end(), n, 0);
    return *this;
  }
};

// A shortcut as the shell writes one for C:\Задачник\Задачник.exe: the names in Unicode only
// in the item list, the LinkInfo path in the ANSI code page of a Western system ("?").
std::vector<uint8_t> ShellStyleLink() {
  Bytes root;  // "My Computer"
  root.U16(0x14)
      .U8(0x1F)
      .U8(0x50)
      .U32(0x20D04FE0)
      .U16(0x3AEA)
      .U16(0x1069)
      .U8(0xA2)
      .U8(0xD8)
      .U8(0x08)
      .U8(0x00)
      .U8(0x2B)
      .U8(0x30)
      .U8(0x30)
      .U8(0x9D);
  Bytes drive;  // type 0x2F, "C:\" padded to 25 bytes
  drive.U16(25).U8(0x2F).Ascii("C:\\").Zeros(25 - 2 - 1 - 4);
  const auto fileEntry = [](uint32_t type, const std::string& shortName,
                            const std::string& longName) {
    Bytes body;
    body.U8(type)
        .U8(0)                            // type, unknown
        .U32(0)                           // file size
        .U32(0x5A8C734B)                  // DOS date-time
        .U16(type == 0x31 ? 0x10 : 0x20)  // attributes
        .Ascii(shortName);
    if (body.data.size() % 2) body.U8(0);  // the extension block starts at an even offset
    const size_t extensionOffset = 2 + body.data.size();
    Bytes extension;
    extension.U16(0)
        .U16(3)
        .U32(0xBEEF0004)  // size (patched), version 3, signature
        .U32(0x5A8C734B)
        .U32(0x5A8C734B)  // creation and access date-times
        .U16(0x14)        // identifier, so the name is at 0x12
        .Utf16(longName)
        .U16(static_cast<uint32_t>(extensionOffset));
    extension.data[0] = static_cast<uint8_t>(extension.data.size());
    body.Append(extension);
    Bytes item;
    item.U16(static_cast<uint32_t>(2 + body.data.size())).Append(body);
    return item;
  };
  Bytes idList;
  idList.Append(root)
      .Append(drive)
      .Append(fileEntry(0x31, "3A0A~1", "Задачник"))
      .Append(fileEntry(0x32, "3A0A~1.EXE", "Задачник.exe"))
      .U16(0);  // TerminalID

  Bytes info;  // LinkInfo, header 0x1C: no Unicode paths
  const std::string ansiPath = "C:\\????????\\????????.exe";
  const uint32_t volumeSize = 0x11;
  info.U32(0x1C + volumeSize + static_cast<uint32_t>(ansiPath.size()) + 1 + 1)
      .U32(0x1C)
      .U32(1)
      .U32(0x1C)
      .U32(0x1C + volumeSize)
      .U32(0)
      .U32(0x1C + volumeSize + static_cast<uint32_t>(ansiPath.size()) + 1)
      .U32(volumeSize)
      .U32(3)
      .U32(0)
      .U32(0x10)
      .U8(0)  // VolumeID: fixed drive, empty label
      .Ascii(ansiPath)
      .Ascii("");  // LocalBasePath, CommonPathSuffix

  Bytes file;
  file.U32(0x4C)
      .U32(0x00021401)
      .U16(0)
      .U16(0)
      .U8(0xC0)
      .Zeros(6)
      .U8(0x46)                        // size, class id
      .U32(0x01 | 0x02 | 0x20 | 0x80)  // HasLinkTargetIDList, HasLinkInfo, HasArguments, IsUnicode
      .Zeros(4 + 24 + 4 + 4)
      .U32(1)
      .Zeros(2 + 10)  // attributes, times, size, icon, show, hot key
      .U16(static_cast<uint32_t>(idList.data.size()))
      .Append(idList)
      .Append(info)
      .U16(3)
      .U16('/')
      .U16('q')
      .U16(0)   // arguments "/q" counted with its NUL, as Wine writes
      .U32(0);  // TerminalBlock
  return file.data;
}

TEST(ShellLink, TargetComesFromTheItemListWhenLinkInfoLacksUnicode) {
  const std::vector<uint8_t> bytes = ShellStyleLink();
  const auto link = platform::shelllink::Parse(bytes);
  ASSERT_TRUE(link.has_value());
  EXPECT_EQ(link->target, "C:\\Задачник\\Задачник.exe");
  EXPECT_EQ(link->arguments, "/q");
  // Damage anywhere after the header never reads outside the bytes (the sanitizers watch),
  // and a file cut before its string data ends is refused.
  for (size_t at = 0x4C; at < bytes.size() - 4; ++at) {
    SCOPED_TRACE(at);
    std::vector<uint8_t> bad = bytes;
    bad[at] ^= 0xFF;
    platform::shelllink::Parse(bad);
    bad.resize(at);
    EXPECT_EQ(platform::shelllink::Parse(bad), std::nullopt);
  }
}

}  // namespace
