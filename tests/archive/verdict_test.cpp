// A member counts as extracted only when it came out whole: its decoder finished, it has
// its recorded size and its CRC. Every other end is reported (OnBadCRC, OnBadPassword and
// OnSkippingFile with srBadPassword, OnSkippingFile with srDamagedData) and leaves no file.
// The password check of a data-descriptor member uses the time as stored, and the password
// is taken in the ANSI code page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/unzipper.h"
#include "platform/platform.h"
#include "support.h"
#include "toolkit/headless/driver.h"

namespace {

using archive::TUnZipper;
using archive_test::BuildZip;
using archive_test::Member;

// Deflate streams (RFC 1951), one fixed-code block each.
const std::string kDeflatedAbc("\x4b\x4c\x4a\x06\x00", 5);  // "abc"

class Verdict : public ::testing::Test {
 protected:
  void SetUp() override { toolkit::headless::Reset(); }
  // Extracts and returns the events in order, one text each.
  std::vector<std::string> Run(const std::vector<Member>& members, const std::string& password,
                               int* result = nullptr) {
    archive_test::WriteFile(dir_.File("test.zip"), BuildZip(members).bytes);
    TUnZipper z;
    z.SetZipName(dir_.File("test.zip"));
    z.SetDestDir(Out());
    z.OverwriteMode = archive::Always;
    z.DoAll = true;
    z.Password = password;
    std::vector<std::string> events;
    z.OnEndUnZip = [&](TUnZipper& s, int i, const std::string&) {
      events.push_back("end " + s.FullName(i));
    };
    z.OnBadCRC = [&](TUnZipper& s, uint32_t, uint32_t, int i) {
      events.push_back("bad CRC " + s.FullName(i));
    };
    z.OnBadPassword = [&](TUnZipper& s, int i, std::string&) {
      events.push_back("bad password " + s.FullName(i));
    };
    z.OnSkippingFile = [&](TUnZipper&, archive::TSkipReason reason, const std::string& name, int) {
      events.push_back(std::string(archive::DescribeSkipReason(reason)) + " " + name);
    };
    const int n = z.UnZip();
    if (result) *result = n;
    return events;
  }
  std::string Out() const { return dir_.File("out"); }
  archive_test::TempDir dir_;
};

TEST_F(Verdict, OnlyWholeMembersPassAndFailedOnesLeaveNoFile) {
  Member good{"good.txt", "good"};
  Member wrongCrc{"crc.txt", "data"};
  wrongCrc.crc = 12345;
  Member shorter{"short.txt", kDeflatedAbc};  // decodes to 3 of 5 recorded bytes
  shorter.method = 8;
  shorter.crc = archive_test::Crc32("abc");
  shorter.uncompressedSize = 5;
  Member longer{"long.txt", "0123456789"};  // 10 bytes stored, 5 recorded
  longer.uncompressedSize = 5;
  longer.crc = archive_test::Crc32("");
  Member garbled{"garbled.txt", archive_test::Encrypt("pw", "plain text", 0xA5)};
  garbled.flags = 1;
  garbled.crc = 0xA5000000 | 0x123456;  // right check byte, wrong CRC: bad data or password
  int result = 0;
  const std::vector<std::string> events =
      Run({good, wrongCrc, shorter, longer, garbled}, "pw", &result);
  EXPECT_EQ(events,
            (std::vector<std::string>{"end good.txt", "bad CRC crc.txt", "damaged data short.txt",
                                      "damaged data long.txt", "bad password garbled.txt",
                                      "bad password garbled.txt"}));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(archive_test::ListTree(Out()), std::vector<std::string>{"good.txt"});
}

// Encrypted members with a data descriptor take their check byte from the time as stored:
// an hour of 31 (clamped to 24 in the catalogue) must not change it.
TEST_F(Verdict, CheckByteOfDataDescriptorMembersComesFromTheStoredTime) {
  Member m{"late.txt", ""};
  m.dosDateTime = 0x5A8C0000 | (31u << 11) | (7u << 5);  // 31:07:00
  m.flags = 1 | 8;
  m.data = archive_test::Encrypt("secret", "late", static_cast<uint8_t>(m.dosDateTime >> 8));
  m.crc = archive_test::Crc32("late");
  m.uncompressedSize = 4;
  EXPECT_EQ(Run({m}, "secret"), std::vector<std::string>{"end late.txt"});
  EXPECT_EQ(*archive_test::ReadFile(Out() + "\\late.txt"), "late");
}

// The password is text of the program (UTF-8); the keys are seeded with its bytes in the
// ANSI code page, Windows-1251, as on a Russian Windows.
TEST_F(Verdict, PasswordIsTakenInTheAnsiCodePage) {
  const std::string cyrillic = "\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C";  // пароль
  const std::string ansi = "\xEF\xE0\xF0\xEE\xEB\xFC";                              // in 1251
  for (const auto& [password, bytes] :
       {std::pair<std::string, std::string>{cyrillic, ansi}, {"20241231", "20241231"}}) {
    SCOPED_TRACE(password);
    Member m{"locked.txt", ""};
    m.flags = 1 | 8;  // the check byte comes from the time
    m.data = archive_test::Encrypt(bytes, "open", static_cast<uint8_t>(m.dosDateTime >> 8));
    m.crc = archive_test::Crc32("open");
    m.uncompressedSize = 4;
    EXPECT_EQ(Run({m}, password), std::vector<std::string>{"end locked.txt"});
    EXPECT_EQ(*archive_test::ReadFile(Out() + "\\locked.txt"), "open");
  }
}

}  // namespace
