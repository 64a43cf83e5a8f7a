// Extraction of archives made by Info-ZIP zip (made at build time by make_archives.sh):
// what comes out equals what went in, for stored, deflated, encrypted, data-descriptor,
// streamed, code-page and UTF-8-named archives and for a spanned set; a wrong password skips
// members without an exception; a missing volume ends with an error instead of a loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archive/unzipper.h"
#include "decode/decrypt_ahead.h"
#include "decode/unzip_errors.h"
#include "decode/zipcrypt.h"
#include "platform/exceptions.h"
#include "platform/platform.h"
#include "support.h"
#include "tests/fixture_archives.h"
#include "toolkit/headless/driver.h"

namespace {

using archive::TUnZipper;
namespace headless = toolkit::headless;

std::string Made(const std::string& name) {
  return archive_test::MadeArchivesDir() + "\\" + name;
}

class InfoZip : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    if (!platform::FileExists(Made("stamp"))) GTEST_SKIP() << "Info-ZIP archives were not made";
  }
  int Extract(const std::string& archive, const std::string& password = "") {
    zipper_.SetZipName(archive);
    zipper_.SetDestDir(dir_.File("out"));
    zipper_.RecreateDirs = true;
    zipper_.DoAll = true;
    zipper_.OverwriteMode = archive::Always;
    zipper_.Password = password;
    return zipper_.UnZip();
  }
  // Every extracted file equals its source under made\src.
  void ExpectSameAsSource(const std::vector<std::string>& files) {
    EXPECT_EQ(archive_test::ListTree(dir_.File("out")), files);
    for (const std::string& f : files) {
      SCOPED_TRACE(f);
      std::optional<std::string> got = archive_test::ReadFile(dir_.File("out") + "\\" + f);
      std::optional<std::string> want = archive_test::ReadFile(Made("src") + "\\" + f);
      ASSERT_TRUE(got && want);
      EXPECT_TRUE(*got == *want);
    }
  }
  archive_test::TempDir dir_;
  TUnZipper zipper_;
};

const std::vector<std::string> kTree = {"tree\\empty.txt", "tree\\hello.txt", "tree\\noise.bin",
                                        "tree\\sub\\text.txt"};

TEST_F(InfoZip, StoredDeflatedEmptyAndFolders) {
  int result = Extract(Made("plain.zip"));
  EXPECT_EQ(result, zipper_.Count());
  ExpectSameAsSource(kTree);
  EXPECT_TRUE(platform::DirectoryExists(dir_.File("out") + "\\empty-folder"));
}

TEST_F(InfoZip, DataDescriptors) {
  int result = Extract(Made("descriptors.zip"));
  EXPECT_EQ(result, zipper_.Count());
  ExpectSameAsSource(kTree);
  bool anyDescriptor = false;
  for (int i = 0; i < zipper_.Count(); ++i) anyDescriptor |= zipper_.Member(i).HasDataDescriptor();
  EXPECT_TRUE(anyDescriptor);
}

TEST_F(InfoZip, StreamedInput) {
  EXPECT_EQ(Extract(Made("streamed.zip")), 1);
  EXPECT_EQ(archive_test::ReadFile(dir_.File("out") + "\\-"),
            archive_test::ReadFile(Made("src") + "\\tree\\sub\\text.txt"));
}

TEST_F(InfoZip, EncryptedWithTheRightPassword) {
  int result = Extract(Made("encrypted.zip"), "secret");
  EXPECT_EQ(result, zipper_.Count());
  ExpectSameAsSource(kTree);
}

// With data descriptors the password check byte is the high byte of the time; the empty file
// is only its 12-byte encryption header.
TEST_F(InfoZip, EncryptedWithDataDescriptors) {
  int result = Extract(Made("encrypted-descriptors.zip"), "secret");
  EXPECT_EQ(result, zipper_.Count());
  ExpectSameAsSource(kTree);
  EXPECT_EQ(zipper_.Member(1).Flags & 9, 9);
}

TEST_F(InfoZip, WrongPasswordSkipsWithoutAnException) {
  std::vector<std::string> skipped;
  zipper_.OnSkippingFile = [&](TUnZipper&, archive::TSkipReason reason, const std::string& name,
                               int) {
    EXPECT_EQ(reason, archive::srBadPassword);
    skipped.push_back(name);
  };
  int folders = 0;
  int result = Extract(Made("encrypted.zip"), "wrong");
  for (int i = 0; i < zipper_.Count(); ++i) folders += zipper_.FileName(i).empty() ? 1 : 0;
  EXPECT_EQ(result, folders);  // only the folder entries count
  EXPECT_EQ(skipped.size(), static_cast<size_t>(zipper_.Count() - folders));
  EXPECT_TRUE(archive_test::ListTree(dir_.File("out")).empty());
}

TEST_F(InfoZip, BadPasswordEventSuppliesTheRightOne) {
  int asked = 0;
  zipper_.OnBadPassword = [&](TUnZipper&, int, std::string& newPassword) {
    ++asked;
    newPassword = "secret";
  };
  int result = Extract(Made("encrypted.zip"), "wrong");
  EXPECT_EQ(result, zipper_.Count());
  EXPECT_EQ(asked, 1);  // the new password stays for the later members
  EXPECT_EQ(zipper_.Password, "secret");
  ExpectSameAsSource(kTree);
}

// A wrong password that the check byte of the member's encryption header lets through
// (about one in 256 does), found by trying "wrong0", "wrong1", ...; "" when none is found.
std::string PasswordPassingTheCheck(const std::string& archive, const std::string& right) {
  std::optional<std::string> bytes = archive_test::ReadFile(archive);
  if (!bytes || bytes->size() < 30) return "";
  auto u8 = [&](size_t at) { return static_cast<uint8_t>((*bytes)[at]); };
  const size_t header = 30 + (u8(26) | u8(27) << 8) + (u8(28) | u8(29) << 8);
  if (bytes->size() < header + 12) return "";
  const uint8_t check = (u8(6) & 0x08) != 0 ? u8(11) : u8(17);  // time or CRC, high byte
  for (int i = 0; i < 100000; ++i) {
    std::string candidate = "wrong" + std::to_string(i);
    if (candidate == right) continue;
    decode::TZipKeys keys;
    decode::InitKeys(keys, candidate);
    uint8_t plain[12];
    std::memcpy(plain, bytes->data() + header, 12);
    decode::DecryptBuffer(keys, plain, 12);
    if (plain[11] == check) return candidate;
  }
  return "";
}

// The wrong password passes the check byte, the member decodes to other bytes and fails
// its CRC check: OnBadPassword is asked, and a new password makes the member loop extract
// the member again; the same password discards it.
TEST_F(InfoZip, WrongPasswordPassingTheCheckByteFailsTheCrc) {
  const std::string archive = Made("encrypted-stored.zip");
  const std::string wrong = PasswordPassingTheCheck(archive, "secret");
  ASSERT_FALSE(wrong.empty());
  struct Case {
    const char* what;
    bool supplyRight;
    int result;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"a new password", true, 1, {"start", "bad password", "start", "end"}},
      {"the same password", false, 0, {"start", "bad password", "skipped"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    archive_test::TempDir dir;
    TUnZipper z;
    std::vector<std::string> events;
    z.OnStartUnZip = [&](TUnZipper&, int, const std::string&, bool&) { events.push_back("start"); };
    z.OnEndUnZip = [&](TUnZipper&, int, const std::string&) { events.push_back("end"); };
    z.OnBadPassword = [&](TUnZipper&, int index, std::string& newPassword) {
      EXPECT_EQ(index, 0);
      EXPECT_EQ(newPassword, wrong);
      events.push_back("bad password");
      if (c.supplyRight) newPassword = "secret";
    };
    z.OnSkippingFile = [&](TUnZipper&, archive::TSkipReason reason, const std::string&, int) {
      EXPECT_EQ(reason, archive::srBadPassword);
      events.push_back("skipped");
    };
    z.OnBadCRC = [&](TUnZipper&, uint32_t, uint32_t, int) { events.push_back("bad crc"); };
    z.SetZipName(archive);
    z.SetDestDir(dir.File("out"));
    z.RecreateDirs = true;
    z.DoAll = true;
    z.OverwriteMode = archive::Always;
    z.Password = wrong;
    EXPECT_EQ(z.UnZip(), c.result);
    ASSERT_EQ(z.Count(), 1);
    EXPECT_TRUE(z.Member(0).IsEncrypted());
    EXPECT_EQ(z.Member(0).Method, 0);
    EXPECT_EQ(events, c.events);
    std::optional<std::string> out = archive_test::ReadFile(dir.File("out") + "\\tree\\hello.txt");
    if (c.supplyRight) {
      EXPECT_EQ(z.Password, "secret");
      EXPECT_EQ(out, archive_test::ReadFile(Made("src") + "\\tree\\hello.txt"));
    } else {
      EXPECT_EQ(z.Password, wrong);
      EXPECT_FALSE(out.has_value());  // the file of the failed member is deleted
    }
  }
}

TEST_F(InfoZip, CodePageAndUtf8Names) {
  for (const char* name : {"cyrillic.zip", "utf8.zip"}) {
    SCOPED_TRACE(name);
    archive_test::TempDir dir;
    TUnZipper z;
    z.SetZipName(Made(name));
    z.SetDestDir(dir.File("out"));
    z.RecreateDirs = true;
    z.DoAll = true;
    EXPECT_EQ(z.UnZip(), 2);
    EXPECT_EQ(z.FullName(1), "Привет\\файл.txt");
    EXPECT_EQ(archive_test::ReadFile(dir.File("out") + "\\Привет\\файл.txt"), "cyrillic\n");
  }
}

TEST_F(InfoZip, ArchiveComment) {
  zipper_.SetZipName(Made("comment.zip"));
  zipper_.OpenArchive();
  EXPECT_EQ(zipper_.ZipComment(), "An archive comment\r\nwith two lines");  // zip -z writes CR LF
}

TEST_F(InfoZip, SpannedSetVolumeByVolume) {
  // The last part holds the end record; the component asks for spanned.001, .002, .003.
  std::vector<int> asked;
  zipper_.OnGetNextDisk = [&](TUnZipper& z, int volume, std::string& name) {
    asked.push_back(volume);
    z.DefaultNextDisk(z, volume, name);
  };
  zipper_.SortMode = archive::ByName;
  EXPECT_EQ(Extract(Made("spanned.zip")), 3);
  EXPECT_EQ(
      archive_test::ListTree(dir_.File("out")),
      (std::vector<std::string>{"tree\\hello.txt", "tree\\noise.bin", "tree\\sub\\text.txt"}));
  for (const char* f : {"tree\\hello.txt", "tree\\noise.bin", "tree\\sub\\text.txt"})
    EXPECT_TRUE(archive_test::ReadFile(dir_.File("out") + "\\" + f) ==
                archive_test::ReadFile(Made("src") + "\\" + f))
        << f;
  EXPECT_FALSE(asked.empty());
  EXPECT_EQ(zipper_.SpanMode(), 2);
  EXPECT_EQ(zipper_.SortMode, archive::ByName);  // extracted in physical order, listed by name
  EXPECT_EQ(zipper_.FullName(0), "tree\\hello.txt");
}

// Extracts `archive` with the password "secret" into a folder of its own, once without the
// decryption thread and once with it; `prepare` sets the component's events, which record
// into the run's list, and `check` looks at the run's output folder. Returns both lists.
using ThreadRun =
    std::function<void(TUnZipper& z, std::vector<std::string>& events, const std::string& out)>;
std::array<std::vector<std::string>, 2> WithoutAndWithTheThread(const std::string& archive,
                                                                const ThreadRun& prepare,
                                                                const ThreadRun& check) {
  std::array<std::vector<std::string>, 2> seen;
  const decode::DecryptAheadUse uses[2] = {decode::DecryptAheadUse::Never,
                                           decode::DecryptAheadUse::Always};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "without the thread" : "with the thread");
    archive_test::TempDir dir;
    TUnZipper z;
    prepare(z, seen[i], dir.File("out"));
    z.SetZipName(archive);
    z.SetDestDir(dir.File("out"));
    z.DoAll = true;
    z.OverwriteMode = archive::Always;
    z.Password = "secret";
    decode::SetDecryptAheadUse(uses[i]);
    int result = 0;
    EXPECT_NO_THROW(result = z.UnZip());
    decode::SetDecryptAheadUse(decode::DecryptAheadUse::Auto);
    seen[i].push_back("result " + std::to_string(result));
    check(z, seen[i], dir.File("out"));
  }
  return seen;
}

// The decryption thread: an encrypted spanned set whose large member's data crosses two
// volumes gives the same events, in the same order, and the same files with the thread as
// without it.
TEST_F(InfoZip, EncryptedSpannedSetIsTheSameWithAndWithoutTheDecryptionThread) {
  const auto seen = WithoutAndWithTheThread(
      Made("spanned-encrypted.zip"),
      [](TUnZipper& z, std::vector<std::string>& events, const std::string& out) {
        z.OnGetNextDisk = [&events](TUnZipper& sender, int volume, std::string& name) {
          events.push_back("disk " + std::to_string(volume));
          sender.DefaultNextDisk(sender, volume, name);
        };
        z.OnFilePercentDone = [&events](TUnZipper&, int p) {
          events.push_back("file " + std::to_string(p));
        };
        z.OnTotalPercentDone = [&events](TUnZipper&, int p) {
          events.push_back("total " + std::to_string(p));
        };
        z.OnEndUnZip = [&events, out](TUnZipper&, int, const std::string& name) {
          events.push_back("end " + name.substr(out.size()));
        };
        z.RecreateDirs = true;
      },
      [](TUnZipper&, std::vector<std::string>& events, const std::string& out) {
        EXPECT_EQ(events.back(), "result 3");
        for (const char* f : {"tree\\hello.txt", "tree\\noise.bin", "tree\\sub\\text.txt"})
          EXPECT_TRUE(archive_test::ReadFile(out + "\\" + f) ==
                      archive_test::ReadFile(Made("src") + "\\" + f))
              << f;
      });
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_GT(std::count(seen[0].begin(), seen[0].end(), "disk 2"), 0);
}

// Each member's data is read ahead while the member before it is finished. Members of
// another password, a member skipped after its data was read ahead, and members of many
// chunks give the same events and the same files with the decryption thread as without it.
TEST_F(InfoZip, MembersReadAheadComeOutAsWithoutTheDecryptionThread) {
  const char* names[] = {"big1.txt", "big2.txt", "text.txt", "hello.txt"};
  const std::string source[] = {Made("src") + "\\big\\big1.txt", Made("src") + "\\big\\big2.txt",
                                Made("src") + "\\tree\\sub\\text.txt",
                                Made("src") + "\\tree\\hello.txt"};
  for (const bool skipBig2 : {false, true}) {
    SCOPED_TRACE(skipBig2 ? "big2.txt skipped as it starts" : "every member");
    const auto seen = WithoutAndWithTheThread(
        Made("two-passwords.zip"),
        [&](TUnZipper& z, std::vector<std::string>& events, const std::string&) {
          z.OnBadPassword = [&events](TUnZipper& sender, int index, std::string& password) {
            events.push_back("password for " + sender.FileName(index));
            password = password == "secret" ? "other" : "secret";
          };
          z.OnStartUnZip = [&events, skipBig2](TUnZipper& sender, int index, const std::string&,
                                               bool& skip) {
            events.push_back("start " + sender.FileName(index));
            skip = skipBig2 && sender.FileName(index) == "big2.txt";
          };
          z.OnEndUnZip = [&events](TUnZipper& sender, int index, const std::string&) {
            events.push_back("end " + sender.FileName(index));
          };
          z.SortMode = archive::ByNone;
        },
        [&](TUnZipper&, std::vector<std::string>& events, const std::string& out) {
          EXPECT_EQ(events.back(), "result 4");  // a member its handler skips still counts
          for (int f = 0; f < 4; ++f) {
            SCOPED_TRACE(names[f]);
            const std::optional<std::string> got = archive_test::ReadFile(out + "\\" + names[f]);
            if (skipBig2 && f == 1) {
              EXPECT_FALSE(got);
            } else {
              ASSERT_TRUE(got);
              EXPECT_TRUE(*got == *archive_test::ReadFile(source[f]));
            }
          }
        });
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(std::count(seen[0].begin(), seen[0].end(), "password for text.txt"), 1);
  }
}

TEST_F(InfoZip, MissingVolumeEndsWithAnError) {
  // Only the last part and volume 2: volume 1 cannot be found.
  for (const char* part : {"spanned.002", "spanned.003"})
    archive_test::WriteFile(dir_.File(part), *archive_test::ReadFile(Made(part)));
  archive_test::WriteFile(dir_.File("spanned.zip"), *archive_test::ReadFile(Made("spanned.zip")));
  try {
    Extract(dir_.File("spanned.zip"));
    FAIL() << "no exception";
  } catch (const platform::EFOpenError& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot find volume 1 of the spanned set"),
              std::string::npos)
        << e.what();
  }
}

TEST_F(InfoZip, TestOnlyLeavesNothingBehind) {
  zipper_.TestOnly = true;
  int ended = 0;
  zipper_.OnEndUnZip = [&](TUnZipper&, int, const std::string&) { ++ended; };
  int result = Extract(Made("plain.zip"));
  EXPECT_EQ(result, zipper_.Count());
  EXPECT_EQ(ended, 4);
  EXPECT_FALSE(platform::DirectoryExists(dir_.File("out")));
}

// The fixture archives: every member decodes to the content the manifest's digest describes;
// here the CRC check stands for it (the decoders' own suite compares the digests).
TEST(FixtureArchives, EveryMemberPassesItsCheck) {
  SETUP_NEEDS_FIXTURE_ARCHIVES();
  struct Case {
    const char* archive;
    const char* password;
    int passed;
  };
  const Case cases[] = {
      {"HWIMPODE.ZIP", "", 3},
      {"HWREDUCE.ZIP", "", 3},
      {"HWSHRINK.ZIP", "", 3},
      {"SHRUNK.ZIP", "", 2},
      {"Zip.implode.zip", "", 3},
      {"zipcrypto.zip", "test", 8},
      {"SharpCompress.Encrypted.zip", "test", 6},
      {"gen_enc_deflate_stored.zip", "legacy", 5},
      {"implode-4k-3trees.zip", "", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    toolkit::headless::Reset();
    TUnZipper z;
    z.TestOnly = true;
    z.DoAll = true;
    z.Password = c.password;
    z.SetZipName(archive_test::FixturesDir() + "\\" + c.archive);
    int bad = 0;
    z.OnBadCRC = [&](TUnZipper&, uint32_t, uint32_t, int) { ++bad; };
    EXPECT_EQ(z.UnZip(), c.passed);
    EXPECT_EQ(bad, 0);
  }
}

}  // namespace
