// Decryption beside decoding. The second thread that decrypts an encrypted member's input
// ahead of the decoder must change nothing that the decoder or the host sees: the bytes, the
// input blocks, the volume changes, and each error with the byte at which it comes. Every
// case runs without the thread and with it, and the two runs must agree.
#include "decode/decrypt_ahead.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "decode/unzip_errors.h"
#include "decode/zipcrypt.h"
#include "tests/decode/member_fixture.h"

namespace decode_test {
namespace {

// What one member's input looked like to the decoder (read byte by byte to its end or to
// the error that stopped it) and to the host.
struct Seen {
  Bytes bytes;
  int inputBlocks = 0;
  int volumesOpened = 0;
  std::string error;
  bool operator==(const Seen&) const = default;
};

struct Case {
  const char* name;
  size_t plainSize;
  // The encrypted data (12-byte header included) split into volumes of these sizes; the
  // rest of the data is left out (an archive cut short).
  std::vector<size_t> volumes;
  bool canContinue = true;
  int abortAtBlock = 0;  // BeforeInputBlock raises EUserCanceled before this block
};

constexpr uint8_t kCheck = 0x5A;

Seen RunCase(const Case& c, decode::DecryptAheadUse use, bool* usedThread) {
  const Bytes plain = Pattern(c.plainSize);
  const Bytes cipher = Encrypt("pw", plain, kCheck);
  FakeHost host;
  size_t at = 0;
  for (size_t size : c.volumes) {
    host.volumes.emplace_back(cipher.begin() + at, cipher.begin() + at + size);
    at += size;
  }
  host.canContinue = c.canContinue;
  host.beforeBlock = [&] {
    if (host.inputBlocks == c.abortAtBlock) throw decode::EUserCanceled("User Aborted Operation");
  };
  auto state = std::make_unique<decode::TUnZipState>();
  state->Host = &host;
  state->CompressedSize = int64_t(cipher.size());
  state->UncompressedSize = 1 << 30;
  state->Flags = 1;
  state->Method = 8;
  decode::SetDecryptAheadUse(use);
  Seen seen;
  try {
    EXPECT_EQ(decode::DecryptHeader(*state, "pw"), kCheck);
    decode::ResetForMember(*state);
    *usedThread = state->AheadActive;
    uint8_t b;
    while (decode::FetchByte(*state, b) == 8) seen.bytes.push_back(b);
  } catch (const decode::EFatalUnzipError& e) {
    seen.error = e.what();
  } catch (const decode::EUserCanceled& e) {
    seen.error = e.what();
  }
  decode::SetDecryptAheadUse(decode::DecryptAheadUse::Auto);
  seen.inputBlocks = host.inputBlocks;
  seen.volumesOpened = host.volumesOpened;
  // Whatever came out is the start of the plain data.
  EXPECT_TRUE(std::equal(seen.bytes.begin(), seen.bytes.end(), plain.begin()));
  return seen;
}

TEST(DecryptAhead, TheThreadChangesNothingTheDecoderOrTheHostSees) {
  constexpr size_t kData = 300000, kAll = kData + 12;
  constexpr size_t kChunk = decode::kAheadChunk, kBlock = decode::kBlockSize;
  const Case cases[] = {
      {"one volume", kData, {kAll}},
      {"a volume ends inside a chunk and a block", kData, {100005, kAll - 100005}},
      {"a volume ends at a block's end", kData, {12 + 3 * kBlock, kAll - 12 - 3 * kBlock}},
      {"a volume ends at a chunk's end", kData, {12 + kChunk, kAll - 12 - kChunk}},
      {"a volume shorter than a block", kData, {70012, 5000, kAll - 75012}},
      {"many small volumes", kData, {40000, 30000, 30000, 30000, 30000, 30000, kAll - 190000}},
      {"data ends inside a block", kData, {150000}, false},
      {"data ends at a block's end", kData, {12 + 6 * kBlock}, false},
      {"no further volume", kData, {90000}, true},
      {"aborted before the fifth block", kData, {kAll}, true, 5},
      {"aborted before a block behind a volume change", kData, {70000, kAll - 70000}, true, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool plainThread = true, aheadThread = false;
    const Seen without = RunCase(c, decode::DecryptAheadUse::Never, &plainThread);
    const Seen with = RunCase(c, decode::DecryptAheadUse::Always, &aheadThread);
    EXPECT_FALSE(plainThread);
    EXPECT_TRUE(aheadThread);
    EXPECT_EQ(without, with);
    EXPECT_EQ(with.error.empty(),
              std::accumulate(c.volumes.begin(), c.volumes.end(), size_t(0)) == kAll &&
                  c.abortAtBlock == 0);
    if (with.error.empty()) {
      EXPECT_EQ(with.bytes.size(), kData);
    }
  }
}

// A member that stops early leaves chunks read ahead; the next member on the same run state,
// and a retry of it with a new password, start from their own data and keys.
TEST(DecryptAhead, MembersAfterOneThatStoppedEarlyStartAfresh) {
  const Bytes plain = Pattern(200000);
  const Bytes cipher = Encrypt("pw", plain, kCheck);
  FakeHost host;
  host.volumes = {cipher};
  auto state = std::make_unique<decode::TUnZipState>();
  state->Host = &host;
  state->UncompressedSize = 1 << 30;
  state->Flags = 1;
  state->Method = 8;
  decode::SetDecryptAheadUse(decode::DecryptAheadUse::Always);
  for (const char* password : {"wrong", "pw", "pw"}) {
    SCOPED_TRACE(password);
    host.position = 0;
    state->CompressedSize = int64_t(cipher.size());
    decode::DecryptHeader(*state, password);
    decode::ResetForMember(*state);
    ASSERT_TRUE(state->AheadActive);
    Bytes got;
    uint8_t b;
    // The first run stops after 20,000 bytes, the others read everything.
    while ((std::string(password) == "pw" || got.size() < 20000) &&
           decode::FetchByte(*state, b) == 8)
      got.push_back(b);
    if (std::string(password) == "pw") {
      EXPECT_EQ(got, plain);
    } else {
      EXPECT_NE(Bytes(got.begin(), got.begin() + 100), Bytes(plain.begin(), plain.begin() + 100));
    }
  }
  decode::SetDecryptAheadUse(decode::DecryptAheadUse::Auto);
}

// Unless read ahead, small members never use the thread; unencrypted and stored ones never
// do.
TEST(DecryptAhead, OnlyLargeEncryptedCompressedMembersUseTheThread) {
  struct Row {
    const char* name;
    uint16_t flags, method;
    int64_t size;
    bool used;
  };
  const Row rows[] = {
      {"large encrypted deflated", 1, 8, 200000, true},
      {"large encrypted imploded", 1, 6, 200000, true},
      {"small encrypted deflated", 1, 8, 2 * decode::kAheadChunk - 1, false},
      {"large plain deflated", 0, 8, 200000, false},
      {"large encrypted stored", 1, 0, 200000, false},
  };
  decode::SetDecryptAheadUse(decode::DecryptAheadUse::Always);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeHost host;
    auto state = std::make_unique<decode::TUnZipState>();
    state->Host = &host;
    state->Flags = row.flags;
    state->Method = row.method;
    state->CompressedSize = row.size;
    decode::ResetForMember(*state);
    EXPECT_EQ(state->AheadActive, row.used);
  }
  decode::SetDecryptAheadUse(decode::DecryptAheadUse::Never);
  FakeHost host;
  auto state = std::make_unique<decode::TUnZipState>();
  state->Host = &host;
  state->Flags = 1;
  state->Method = 8;
  state->CompressedSize = 200000;
  decode::ResetForMember(*state);
  EXPECT_FALSE(state->AheadActive);
  decode::SetDecryptAheadUse(decode::DecryptAheadUse::Auto);
}

// A member read ahead before it began (while the member before it was being finished): it
// goes on from what was read when it begins at the place and with the keys it was read
// for, whatever its size; otherwise, or when the read ahead met the end of a volume, the
// member reads its data itself, exactly as without the read-ahead.
TEST(DecryptAhead, AMemberReadAheadGoesOnFromWhatWasReadOnlyWhenItIsTheSame) {
  struct Row {
    const char* name;
    size_t plainSize;
    size_t firstVolume;    // 0: one volume
    int64_t beginsAt;      // the DataPlace the member begins with (read ahead for place 7)
    const char* password;  // the member's own (read ahead with "pw")
    bool kept, adopted;
  };
  const Row rows[] = {
      {"small member, same place", 5000, 0, 7, "pw", true, true},
      {"member of many chunks, same place", 900000, 0, 7, "pw", true, true},
      {"another place", 90000, 0, 8, "pw", true, false},
      {"other keys", 90000, 0, 7, "other", true, false},
      {"the read ahead meets a volume's end", 90000, 12 + 50000, 7, "pw", false, false},
  };
  decode::SetDecryptAheadUse(decode::DecryptAheadUse::Always);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Bytes plain = Pattern(row.plainSize);
    const Bytes cipher = Encrypt(row.password, plain, kCheck);
    FakeHost host;
    if (row.firstVolume == 0) {
      host.volumes = {cipher};
    } else {
      host.volumes = {Bytes(cipher.begin(), cipher.begin() + row.firstVolume),
                      Bytes(cipher.begin() + row.firstVolume, cipher.end())};
    }
    host.canContinue = true;
    auto state = std::make_unique<decode::TUnZipState>();
    state->Host = &host;
    state->UncompressedSize = 1 << 30;
    state->Flags = 1;
    state->Method = 8;
    // Read ahead as the component does: behind the encryption header, with "pw".
    decode::TZipKeys keys;
    decode::InitKeys(keys, "pw");
    Bytes header(cipher.begin(), cipher.begin() + 12);
    decode::DecryptBuffer(keys, header.data(), 12);
    host.position = 12;
    EXPECT_EQ(decode::PrefetchMember(*state, keys, int64_t(cipher.size()) - 12, 7), row.kept);
    // The member begins: the component reads its header again from the start.
    host.volume = 0;
    host.position = 0;
    state->CompressedSize = int64_t(cipher.size());
    EXPECT_EQ(decode::DecryptHeader(*state, row.password), kCheck);
    state->DataPlace = row.beginsAt;
    decode::ResetForMember(*state);
    EXPECT_EQ(state->AheadActive, row.adopted || row.plainSize >= 2 * decode::kAheadChunk);
    Bytes got;
    uint8_t b;
    while (decode::FetchByte(*state, b) == 8) got.push_back(b);
    EXPECT_TRUE(got == plain);
    EXPECT_EQ(host.volumesOpened, row.firstVolume == 0 ? 0 : 1);
    // The data was read once: the archive stands at its end.
    EXPECT_EQ(host.position, host.volumes[host.volume].size());
  }
  decode::SetDecryptAheadUse(decode::DecryptAheadUse::Auto);
}

}  // namespace
}  // namespace decode_test
