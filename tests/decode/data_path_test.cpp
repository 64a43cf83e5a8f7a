// The data path shared by every method: input in blocks of 16000 through the host (with the
// premature-end error, the continuation on the next volume and decryption once per block),
// the output blocks with their size guard, the stored copy, the encryption header, and the
// dispatch that has no decoder for unknown methods.
#include <gtest/gtest.h>

#include "decode/crc32.h"
#include "decode/unzip_errors.h"
#include "decode/zipcrypt.h"
#include "tests/decode/member_fixture.h"

namespace decode_test {
namespace {

struct Fixture {
  FakeHost host;
  std::unique_ptr<decode::TUnZipState> state = std::make_unique<decode::TUnZipState>();
  // A compressed member (method 8) of `size` data bytes.
  explicit Fixture(std::vector<Bytes> volumes, int64_t size, uint16_t flags = 0) {
    host.volumes = std::move(volumes);
    state->Host = &host;
    state->CompressedSize = size;
    state->UncompressedSize = 1 << 30;
    state->Flags = flags;
    state->Method = 8;
  }
  Bytes FetchAll() {
    Bytes out;
    uint8_t b;
    while (decode::FetchByte(*state, b) == 8) out.push_back(b);
    return out;
  }
};

TEST(DataPath, FetchByteReadsBlocksOf16000ThenReportsTheEnd) {
  const Bytes data = Pattern(40000);
  Fixture f({data}, 40000);
  decode::ResetForMember(*f.state);
  EXPECT_EQ(f.FetchAll(), data);
  EXPECT_EQ(f.host.inputBlocks, 3);  // 16000 + 16000 + 8000
  EXPECT_EQ(f.state->CompressedSize, 0);
  // Past the end: result 0, CompressedLeft keeps going down, nothing more is read.
  uint8_t b;
  EXPECT_EQ(decode::FetchByte(*f.state, b), 0);
  EXPECT_EQ(f.state->CompressedLeft, -2);  // the loop's last call and this one
  EXPECT_EQ(f.host.inputBlocks, 3);
}

TEST(DataPath, ShortReadIsPrematureEndUnlessTheNextVolumeContinues) {
  const Bytes data = Pattern(300);
  {
    Fixture f({Bytes(data.begin(), data.begin() + 100)}, 300);
    decode::ResetForMember(*f.state);
    try {
      f.FetchAll();
      FAIL() << "no exception";
    } catch (const decode::EFatalUnzipError& e) {
      EXPECT_STREQ(e.what(), "Premature end of file reached");
    }
  }
  {
    // The block spans three volumes and is completed from the next ones.
    Fixture f(
        {Bytes(data.begin(), data.begin() + 100), Bytes(data.begin() + 100, data.begin() + 150),
         Bytes(data.begin() + 150, data.end())},
        300);
    f.host.canContinue = true;
    decode::ResetForMember(*f.state);
    EXPECT_EQ(f.FetchAll(), data);
    EXPECT_EQ(f.host.volumesOpened, 2);
  }
}

TEST(DataPath, EncryptedBlockSpanningTwoVolumesIsDecryptedAsOne) {
  const Bytes plain = Pattern(20000);
  const Bytes cipher = Encrypt("pw", plain, 0x42);
  // Split in the middle of the first data block.
  Fixture f(
      {Bytes(cipher.begin(), cipher.begin() + 5000), Bytes(cipher.begin() + 5000, cipher.end())},
      int64_t(cipher.size()), 1);
  f.host.canContinue = true;
  EXPECT_EQ(decode::DecryptHeader(*f.state, "pw"), 0x42);
  EXPECT_EQ(f.state->CompressedSize, 20000);
  decode::ResetForMember(*f.state);
  EXPECT_EQ(f.FetchAll(), plain);
}

TEST(DataPath, AbortAtAnInputBlockLeavesTheDecoder) {
  Fixture f({Pattern(100)}, 100);
  f.host.beforeBlock = [] { throw decode::EUserCanceled("User Aborted Operation"); };
  decode::ResetForMember(*f.state);
  EXPECT_THROW(decode::DecodeMember(*f.state), decode::EUserCanceled);
}

TEST(DataPath, FlushGuardRaisesBeforeAnyByteBeyondTheSize) {
  Fixture f({}, 0);
  f.state->UncompressedSize = 20000;
  decode::ResetForMember(*f.state);
  const Bytes data = Pattern(40000);
  try {
    decode::WriteOutput(*f.state, data.data(), 40000);
    FAIL() << "no exception";
  } catch (const decode::EBiggerThanUncompressed& e) {
    EXPECT_STREQ(e.what(), "File is larger than uncompressed size!");
  }
  EXPECT_EQ(f.host.output, Bytes(data.begin(), data.begin() + 16000));
  EXPECT_EQ(f.state->Written, 16000);
  EXPECT_EQ(decode::FinalCrc(*f.state), Crc32(f.host.output));
}

TEST(DataPath, OutputLeavesInBlocksOf16000WithTheRunningCount) {
  Fixture f({}, 0);
  f.state->UncompressedSize = 40000;
  decode::ResetForMember(*f.state);
  const Bytes data = Pattern(40000);
  decode::WriteOutput(*f.state, data.data(), 100);  // a partial block first
  for (size_t i = 100; i < 20000; ++i) decode::PutOutputByte(*f.state, data[i]);
  decode::WriteOutput(*f.state, data.data() + 20000, 20000);
  decode::FlushOutput(*f.state);
  decode::FlushOutput(*f.state);  // nothing waiting: no second report
  EXPECT_EQ(f.host.output, data);
  EXPECT_EQ(f.host.flushes, (std::vector<int32_t>{16000, 16000, 8000}));
  EXPECT_EQ(f.host.writtenSeen, (std::vector<int32_t>{16000, 32000, 40000}));
  EXPECT_EQ(decode::FinalCrc(*f.state), Crc32(data));
}

TEST(DataPath, StoredMembers) {
  const struct {
    const char* name;
    Bytes data;    // as stored
    int64_t size;  // recorded uncompressed size
    std::string password;
    Bytes expected;
    std::vector<int32_t> flushes;
  } cases[] = {
      {"empty", {}, 0, "", {}, {}},
      {"two blocks", Pattern(20000), 20000, "", Pattern(20000), {16000, 4000}},
      {"encrypted", Encrypt("k", Pattern(17000), 0), 17000, "k", Pattern(17000), {16000, 1000}},
      {"encrypted and empty: the header alone", Encrypt("k", {}, 0), 0, "k", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MemberResult r =
        RunMember({0, uint16_t(c.password.empty() ? 0 : 1), c.data, c.size, c.password});
    EXPECT_EQ(r.output, c.expected);
    EXPECT_EQ(r.flushes, c.flushes);
    EXPECT_EQ(r.crc, Crc32(c.expected));
    EXPECT_EQ(r.inputBlocks, 0);  // the stored copy does not go through the byte source
  }
}

// Stored data that ends before its recorded size is a premature end, as for the other
// methods, never padding: a member of 2 GiB recorded over 10 bytes must not write 2 GiB.
// In a spanned set the rest comes from the next volume.
TEST(DataPath, StoredMemberCutShortIsPrematureEndUnlessTheNextVolumeContinues) {
  const Bytes data = Pattern(40000);
  {
    FakeHost cut;
    cut.volumes = {Bytes(data.begin(), data.begin() + 20000)};
    try {
      RunMember({0, 0, data, 40000, ""}, cut, *std::make_unique<decode::TUnZipState>());
      FAIL() << "no exception";
    } catch (const decode::EFatalUnzipError& e) {
      EXPECT_STREQ(e.what(), "Premature end of file reached");
    }
    EXPECT_EQ(cut.output, Bytes(data.begin(), data.begin() + 16000));  // whole blocks only
  }
  {
    FakeHost spanned;
    spanned.volumes = {Bytes(data.begin(), data.begin() + 20000),
                       Bytes(data.begin() + 20000, data.end())};
    spanned.canContinue = true;
    const MemberResult r =
        RunMember({0, 0, data, 40000, ""}, spanned, *std::make_unique<decode::TUnZipState>());
    EXPECT_EQ(r.output, data);
    EXPECT_EQ(spanned.volumesOpened, 1);
  }
}

// Large blocks: the stored copy and a decoder handing over many bytes write runs of whole
// blocks to the file in one call of 64 KiB or more, and still report every block of 16000
// on its own; a size guard or data that ends inside a run stops at the same block as a
// block-by-block copy would.
TEST(DataPath, RunsOfWholeBlocksAreWrittenAtOnceAndReportedBlockByBlock) {
  const Bytes data = Pattern(300000);
  std::vector<int32_t> blocks(18, 16000);
  blocks.push_back(12000);
  const auto expectLargeWrites = [](const FakeHost& host) {
    for (size_t i = 0; i + 1 < host.writes.size(); ++i) {
      EXPECT_GE(host.writes[i], 65536);
      EXPECT_EQ(host.writes[i] % 16000, 0);
    }
  };
  {
    SCOPED_TRACE("stored");
    FakeHost host;
    host.volumes = {data};
    const MemberResult r =
        RunMember({0, 0, data, 300000, ""}, host, *std::make_unique<decode::TUnZipState>());
    EXPECT_EQ(r.output, data);
    EXPECT_EQ(r.flushes, blocks);
    EXPECT_EQ(r.crc, Crc32(data));
    expectLargeWrites(host);
  }
  {
    SCOPED_TRACE("handed over at once");
    Fixture f({}, 0);
    f.state->UncompressedSize = 300000;
    decode::ResetForMember(*f.state);
    decode::WriteOutput(*f.state, data.data(), 300000);
    decode::FlushOutput(*f.state);
    EXPECT_EQ(f.host.output, data);
    EXPECT_EQ(f.host.flushes, blocks);
    expectLargeWrites(f.host);
  }
  {
    SCOPED_TRACE("stored, larger than recorded");
    FakeHost host;
    host.volumes = {data};
    const MemberResult r =
        RunMember({0, 0, data, 100000, ""}, host, *std::make_unique<decode::TUnZipState>());
    EXPECT_TRUE(r.biggerThanUncompressed);
    EXPECT_EQ(r.output, Bytes(data.begin(), data.begin() + 96000));
    EXPECT_EQ(r.flushes, std::vector<int32_t>(6, 16000));
  }
  {
    SCOPED_TRACE("stored, cut short inside a run");
    FakeHost host;
    host.volumes = {Bytes(data.begin(), data.begin() + 150000)};
    EXPECT_THROW(
        RunMember({0, 0, data, 300000, ""}, host, *std::make_unique<decode::TUnZipState>()),
        decode::EFatalUnzipError);
    EXPECT_EQ(host.output, Bytes(data.begin(), data.begin() + 144000));
    EXPECT_EQ(host.flushes, std::vector<int32_t>(9, 16000));
  }
}

TEST(DataPath, NextMemberStartsWithAnEmptyOutputBlock) {
  auto state = std::make_unique<decode::TUnZipState>();
  // A stored member larger than its record: the guard ends it with 16000 bytes waiting.
  FakeHost first;
  first.volumes = {Bytes(40000, 'A')};
  const MemberResult big = RunMember({0, 0, Bytes(40000, 'A'), 20000, ""}, first, *state);
  EXPECT_TRUE(big.biggerThanUncompressed);
  EXPECT_EQ(big.output.size(), 16000u);
  FakeHost second;
  second.volumes = {FromString("xyz")};
  const MemberResult next = RunMember({0, 0, FromString("xyz"), 3, ""}, second, *state);
  EXPECT_EQ(next.output, FromString("xyz"));
  EXPECT_EQ(next.crc, Crc32(FromString("xyz")));
}

TEST(DataPath, UnknownMethodsWriteNothing) {
  for (uint16_t method : {7, 9, 12, 99, 65535}) {
    SCOPED_TRACE(method);
    EXPECT_FALSE(decode::IsSupportedMethod(method));
    const MemberResult r = RunMember({method, 0, Pattern(50), 50, ""});
    EXPECT_EQ(r.status, decode::kStatusUnsupportedMethod);
    EXPECT_TRUE(r.output.empty());
    EXPECT_EQ(r.inputBlocks, 0);
  }
  for (uint16_t method : {0, 1, 2, 3, 4, 5, 6, 8}) EXPECT_TRUE(decode::IsSupportedMethod(method));
}

TEST(Decryption, HeaderCheckAndRetryReadTheSameTwelveBytes) {
  const Bytes cipher = Encrypt("right", FromString("data"), 0x9C);
  Fixture f({cipher}, int64_t(cipher.size()), 1);
  const uint8_t wrong = decode::DecryptHeader(*f.state, "wrong");
  EXPECT_EQ(f.state->CompressedSize, int64_t(cipher.size()) - 12);
  // The component's retry: back 12 bytes, 12 added back.
  f.host.position -= 12;
  f.state->CompressedSize += 12;
  EXPECT_EQ(decode::DecryptHeader(*f.state, "right"), 0x9C);
  EXPECT_NE(wrong, 0x9C);  // true for this password; one wrong password in 256 passes
  decode::ResetForMember(*f.state);
  EXPECT_EQ(f.FetchAll(), FromString("data"));
}

TEST(Decryption, HeaderCutShortIsPrematureEnd) {
  // Fewer than 12 bytes left in the file: nothing is made up from zeros.
  const Bytes cipher = Encrypt("p", {}, 0x11);
  Fixture f({Bytes(cipher.begin(), cipher.begin() + 5)}, 12, 1);
  EXPECT_THROW(decode::DecryptHeader(*f.state, "p"), decode::EFatalUnzipError);
}

TEST(Decryption, KeysFromThePasswordAndTheirUpdates) {
  decode::TZipKeys keys;
  decode::InitKeys(keys, "");
  EXPECT_EQ(keys.Key0, 0x12345678u);
  EXPECT_EQ(keys.Key1, 0x23456789u);
  EXPECT_EQ(keys.Key2, 0x34567890u);
  // Block decryption equals byte-by-byte DecryptByte + UpdateKeys, for any split.
  const Bytes cipher = Pattern(1000);
  decode::TZipKeys a, b;
  decode::InitKeys(a, "secret");
  decode::InitKeys(b, "secret");
  Bytes whole = cipher;
  decode::DecryptBuffer(a, whole.data(), 600);
  decode::DecryptBuffer(a, whole.data() + 600, 400);
  for (size_t i = 0; i < cipher.size(); ++i) {
    const uint8_t plain = uint8_t(cipher[i] ^ decode::DecryptByte(b));
    decode::UpdateKeys(b, plain);
    ASSERT_EQ(whole[i], plain) << i;
  }
  EXPECT_EQ(a.Key0, b.Key0);
  EXPECT_EQ(a.Key1, b.Key1);
  EXPECT_EQ(a.Key2, b.Key2);
}

TEST(Crc, KnownValuesAndTheSlicedUpdateAgreeWithTheByteStep) {
  const struct {
    std::string text;
    uint32_t crc;
  } known[] = {{"", 0x00000000u},
               {"a", 0xE8B7BE43u},
               {"123456789", 0xCBF43926u},
               {"The quick brown fox jumps over the lazy dog", 0x414FA339u}};
  for (const auto& k : known) {
    SCOPED_TRACE(k.text);
    EXPECT_EQ(Crc32(FromString(k.text)), k.crc);
  }
  // Lengths around the 8-byte and the 16- and 64-byte steps of the fast paths.
  const Bytes data = Pattern(5000);
  for (size_t start : {0, 1, 3, 7, 15}) {
    for (size_t n : {0, 1, 7, 8, 9, 15, 16, 17, 63, 64, 65, 79, 80, 127, 128, 129, 500, 4000}) {
      uint32_t bytewise = 0xFFFFFFFFu;
      for (size_t i = 0; i < n; ++i) bytewise = decode::CrcStep(bytewise, data[start + i]);
      ASSERT_EQ(decode::CrcUpdate(0xFFFFFFFFu, data.data() + start, n), bytewise)
          << start << " " << n;
    }
  }
}

}  // namespace
}  // namespace decode_test
