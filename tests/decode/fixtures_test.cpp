// Real archives made by old PKZIP versions and independent encoders (the fixture archives,
// tests/fixture_archives.h): every member of every archive decodes byte for byte (SHA-256
// of MANIFEST.tsv) with the CRC-32 the archive records; the member of method 7 shows the
// unknown-method box and writes nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "tests/decode/member_fixture.h"
#include "tests/decode/sha256.h"
#include "tests/decode/zip_walk.h"
#include "tests/fixture_archives.h"

namespace decode_test {
namespace {

// One data row of MANIFEST.tsv; only columns 0, 1, 2, 6, 7 and 8 are kept.
struct ManifestRow {
  std::string archive, member, password, sha256;
  int method = 0;
  uint32_t crc = 0;
};

// Skips the heading line, then splits each row on tabs; a missing file reads as no rows, and stoi
// or stoul throw on a non-numeric method or CRC column.
std::vector<ManifestRow> ReadManifest() {
  std::ifstream f(FixturesDir() + "/MANIFEST.tsv");
  std::vector<ManifestRow> rows;
  std::string line;
  std::getline(f, line);  // column names
  while (std::getline(f, line)) {
    std::vector<std::string> cols;
    std::stringstream ss(line);
    std::string col;
    while (std::getline(ss, col, '\t')) cols.push_back(col);
    // getline drops a trailing empty field, so a row whose last column is empty has only 8 columns
    // and is skipped along with blank lines.
    if (cols.size() < 9) continue;
    ManifestRow r;
    r.archive = cols[0];
    r.member = cols[1];
    r.method = std::stoi(cols[2]);
    // The CRC column is hexadecimal: "1C291CA3" gives 0x1C291CA3.
    r.crc = uint32_t(std::stoul(cols[6], nullptr, 16));
    r.password = cols[7];
    r.sha256 = cols[8];
    rows.push_back(r);
  }
  return rows;
}

TEST(Fixtures, EveryMemberDecodesToItsManifestContent) {
  SETUP_NEEDS_FIXTURE_ARCHIVES();
  const auto rows = ReadManifest();
  // Opening a missing file raises no error, so this count is what catches a wrong fixtures
  // directory.
  ASSERT_GT(rows.size(), 50u) << "manifest not found under " << FixturesDir();
  // The n-th row of an archive is paired with its n-th central-directory entry.
  std::map<std::string, int> nextIndex;  // rows follow the central directory's order
  int methodsSeen[9] = {};
  for (const ManifestRow& row : rows) {
    SCOPED_TRACE(row.archive + " : " + row.member);
    const Bytes zip = ReadFileBytes(FixturesDir() + "/archives/" + row.archive);
    const auto entries = ReadZipEntries(zip);
    const int index = nextIndex[row.archive]++;
    ASSERT_LT(index, int(entries.size()));
    const ZipEntry& e = entries[size_t(index)];
    // Names are compared only when every character is in this set; any other name is not compared.
    if (row.member.find_first_not_of(
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._/-") ==
        std::string::npos) {
      EXPECT_EQ(e.name, row.member);
    }
    ASSERT_EQ(e.method, row.method);

    FakeHost host;
    host.volumes = {zip};
    host.position = e.dataOffset;
    auto state = std::make_unique<decode::TUnZipState>();
    MemberSpec spec{e.method, e.flags,
                    Bytes(zip.begin() + long(e.dataOffset),
                          zip.begin() + long(e.dataOffset + size_t(e.compressedSize))),
                    e.uncompressedSize, row.password};
    const MemberResult r = RunMember(spec, host, *state);
    // Method 7 members are checked for the refusal only and are not counted in methodsSeen.
    if (row.method == 7) {
      EXPECT_EQ(r.status, decode::kStatusUnsupportedMethod);
      EXPECT_TRUE(r.output.empty());
      continue;
    }
    EXPECT_EQ(r.status, decode::kStatusOk);
    if (e.flags & 1) {
      // With flag bit 3 the check byte is the high byte of the time field, otherwise the CRC's top
      // byte: CRC 0x1C291CA3 gives 0x1C.
      const uint8_t check = (e.flags & 8) ? uint8_t(e.time >> 8) : uint8_t(e.crc >> 24);
      EXPECT_EQ(r.checkByte, check);
    }
    EXPECT_FALSE(r.biggerThanUncompressed);
    EXPECT_EQ(r.output.size(), size_t(e.uncompressedSize));
    EXPECT_EQ(Sha256Hex(r.output), row.sha256);
    EXPECT_EQ(r.crc, e.crc);
    EXPECT_EQ(r.crc, row.crc);
    // A method above 8 is counted in slot 7, which the final check does not look at.
    ++methodsSeen[row.method <= 8 ? row.method : 7];
  }
  // Every method but 7 must have at least one member that reached this point.
  for (int method : {0, 1, 2, 3, 4, 5, 6, 8}) EXPECT_GT(methodsSeen[method], 0) << method;
}

}  // namespace
}  // namespace decode_test
