// Archives made with Info-ZIP zip (tests/decode/data/make_zips.sh): deflated members with
// stored and dynamic blocks spanning many input and output blocks, stored members, and
// encrypted members (data-descriptor flag: the check byte comes from the time field). All
// members of an archive go through one run state, as in a real run, so nothing may leak from
// one member into the next.
#include <gtest/gtest.h>

#include "decode/zipcrypt.h"
#include "tests/decode/boxes.h"
#include "tests/decode/member_fixture.h"
#include "tests/decode/zip_walk.h"

namespace decode_test {
namespace {

struct Extracted {
  ZipEntry entry;
  MemberResult result;
};

std::vector<Extracted> ExtractAll(const std::string& name, const std::string& password) {
  const Bytes zip = ReadFileBytes(TestDataDir() + "/" + name);
  auto state = std::make_unique<decode::TUnZipState>();
  std::vector<Extracted> all;
  for (const ZipEntry& e : ReadZipEntries(zip)) {
    FakeHost host;
    host.volumes = {zip};
    host.position = e.dataOffset;
    MemberSpec spec{e.method, e.flags,
                    Bytes(zip.begin() + long(e.dataOffset),
                          zip.begin() + long(e.dataOffset + size_t(e.compressedSize))),
                    e.uncompressedSize, password};
    all.push_back({e, RunMember(spec, host, *state)});
  }
  return all;
}

TEST(InfoZip, EveryMemberMatchesTheRecordedCrcAndSize) {
  const struct {
    const char* archive;
    const char* password;
    size_t members;
  } cases[] = {
      {"infozip_deflate.zip", "", 3},
      {"infozip_stored.zip", "", 2},
      {"infozip_encrypted.zip", "secret", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    const auto all = ExtractAll(c.archive, c.password);
    ASSERT_EQ(all.size(), c.members);
    for (const auto& [e, r] : all) {
      SCOPED_TRACE(e.name);
      if (e.flags & 1) {
        EXPECT_EQ(r.checkByte, uint8_t(e.time >> 8));
      }
      EXPECT_EQ(r.status, 0);
      EXPECT_FALSE(r.biggerThanUncompressed);
      EXPECT_EQ(r.output.size(), size_t(e.uncompressedSize));
      EXPECT_EQ(r.crc, e.crc);
      // Output leaves in blocks of 16000 bytes, the last one shorter; none for an empty file.
      size_t total = 0;
      for (size_t i = 0; i < r.flushes.size(); ++i) {
        total += size_t(r.flushes[i]);
        if (i + 1 < r.flushes.size()) {
          EXPECT_EQ(r.flushes[i], 16000);
        }
        EXPECT_GT(r.flushes[i], 0);
      }
      EXPECT_EQ(total, r.output.size());
    }
  }
}

TEST(InfoZip, DeflatedMembersReadInputInBlocksOf16000) {
  const auto all = ExtractAll("infozip_deflate.zip", "");
  for (const auto& [e, r] : all) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(r.inputBlocks, int((e.compressedSize + 15999) / 16000));
  }
}

TEST(InfoZip, WrongPasswordThatPassesTheCheckByteFailsTheCrcSafely) {
  const Bytes zip = ReadFileBytes(TestDataDir() + "/infozip_encrypted.zip");
  const auto entries = ReadZipEntries(zip);
  ASSERT_FALSE(entries.empty());
  for (const ZipEntry& e : entries) {
    if (e.compressedSize <= 12) continue;
    SCOPED_TRACE(e.name);
    const Bytes data(zip.begin() + long(e.dataOffset),
                     zip.begin() + long(e.dataOffset + size_t(e.compressedSize)));
    // About one wrong password in 256 passes the one-byte check.
    std::string wrong;
    for (int i = 0; wrong.empty() && i < 100000; ++i) {
      decode::TZipKeys keys;
      decode::InitKeys(keys, "wrong" + std::to_string(i));
      Bytes header(data.begin(), data.begin() + 12);
      decode::DecryptBuffer(keys, header.data(), 12);
      if (header[11] == uint8_t(e.time >> 8)) wrong = "wrong" + std::to_string(i);
    }
    ASSERT_FALSE(wrong.empty());
    ResetBoxes();
    const MemberResult r = RunMember({e.method, e.flags, data, e.uncompressedSize, wrong});
    EXPECT_EQ(r.checkByte, uint8_t(e.time >> 8));
    EXPECT_NE(r.crc, e.crc);
    EXPECT_LE(r.output.size(), size_t(e.uncompressedSize));
    EXPECT_EQ(BoxProblems(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace decode_test
