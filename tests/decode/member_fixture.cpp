// The in-memory host, the member runner, the bit writer and the test-side encryption.
#include "tests/decode/member_fixture.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "decode/crc32.h"
#include "decode/unzip_errors.h"
#include "decode/zipcrypt.h"

namespace decode_test {

// Byte i is the low 8 bits of i*7 + i/251: i = 251 gives 1758, stored as 222.
Bytes Pattern(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 7 + i / 251);
  return b;
}

Bytes FromString(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

// Counts the block before the hook runs, so a hook that throws still leaves the block counted.
void FakeHost::BeforeInputBlock() {
  ++inputBlocks;
  if (beforeBlock) beforeBlock();
}

// Copies at most `count` bytes from the current volume; near its end fewer come back, and 0 once
// it is exhausted.
int32_t FakeHost::ReadArchive(uint8_t* buffer, int32_t count) {
  const Bytes& v = volumes.at(volume);
  const auto n = int32_t(std::min<size_t>(size_t(count), v.size() - position));
  std::memcpy(buffer, v.data() + position, size_t(n));
  position += size_t(n);
  return n;
}

void FakeHost::OpenNextVolume() {
  // Throws EUserCanceled when no volume follows; otherwise reading restarts at byte 0 of the next
  // one.
  if (volume + 1 >= volumes.size()) throw decode::EUserCanceled("no further volume");
  ++volume;
  ++volumesOpened;
  position = 0;
}

void FakeHost::WriteOutputFile(const uint8_t* data, int32_t count) {
  output.insert(output.end(), data, data + count);
  writes.push_back(count);
}

void FakeHost::OutputFlushed(int32_t count, int32_t written) {
  flushes.push_back(count);
  writtenSeen.push_back(written);
}

// Flags and Method are set before Encrypted() is asked; CompressedSize counts the whole data, the
// 12-byte header included. Only EBiggerThanUncompressed is caught, leaving status 0, and the
// output written before it is still returned.
MemberResult RunMember(const MemberSpec& spec, FakeHost& host, decode::TUnZipState& state) {
  MemberResult r;
  state.Host = &host;
  state.CompressedSize = int64_t(spec.data.size());
  state.UncompressedSize = spec.uncompressedSize;
  state.Flags = spec.flags;
  state.Method = spec.method;
  if (state.Encrypted()) r.checkByte = decode::DecryptHeader(state, spec.password);
  decode::ResetForMember(state);
  try {
    r.status = decode::DecodeMember(state);
  } catch (const decode::EBiggerThanUncompressed&) {
    r.biggerThanUncompressed = true;
  }
  r.crc = decode::FinalCrc(state);
  r.output = host.output;
  r.flushes = host.flushes;
  r.inputBlocks = host.inputBlocks;
  return r;
}

// A fresh one-volume host at position 0 and a fresh state for the member.
MemberResult RunMember(const MemberSpec& spec) {
  FakeHost host;
  host.volumes = {spec.data};
  auto state = std::make_unique<decode::TUnZipState>();
  return RunMember(spec, host, *state);
}

// Starts at 0xFFFFFFFF and complements the result, so empty data gives 0.
uint32_t Crc32(const Bytes& data) {
  return ~decode::CrcUpdate(0xFFFFFFFFu, data.data(), data.size());
}

// Each cipher byte is the plain byte XOR the keystream byte, and the keys then take the plain
// byte, the order decryption follows.
Bytes Encrypt(const std::string& password, const Bytes& plain, uint8_t checkByte) {
  decode::TZipKeys keys;
  decode::InitKeys(keys, password);
  Bytes in(11, 0x5A);
  in.push_back(checkByte);
  in.insert(in.end(), plain.begin(), plain.end());
  Bytes out;
  for (uint8_t p : in) {
    out.push_back(uint8_t(p ^ decode::DecryptByte(keys)));
    decode::UpdateKeys(keys, p);
  }
  return out;
}

// Bit i of `value` goes to bit count_ of the pending byte; a full byte is flushed. After 6 bits,
// Bits(5, 3) puts 1 and 0 in bits 6 and 7, then 1 in bit 0 of the next byte.
BitWriter& BitWriter::Bits(uint32_t value, int count) {
  for (int i = 0; i < count; ++i) {
    acc_ |= ((value >> i) & 1u) << count_;
    if (++count_ == 8) {
      bytes_.push_back(uint8_t(acc_));
      acc_ = 0;
      count_ = 0;
    }
  }
  return *this;
}

BitWriter& BitWriter::Code(uint32_t code, int length) {
  for (int i = length - 1; i >= 0; --i) Bits((code >> i) & 1u, 1);
  return *this;
}

// Does nothing when already on a byte boundary.
BitWriter& BitWriter::Align() {
  if (count_ > 0) Bits(0, 8 - count_);
  return *this;
}

// Returns a copy of the bytes, padding the last partial byte with zero bits.
Bytes BitWriter::Finish() {
  Align();
  return bytes_;
}

// The fixed table: 0-143 as 8-bit codes from 0x30, 144-255 as 9 bits from 0x190, 256-279 as 7 bits
// from 0, 280-287 as 8 bits from 0xC0; 'a' (97) gives 0x91, 265 gives 9 in 7 bits.
void FixedLiteral(BitWriter& w, int v) {
  if (v < 144)
    w.Code(0x30 + v, 8);
  else if (v < 256)
    w.Code(0x190 + (v - 144), 9);
  else if (v < 280)
    w.Code(v - 256, 7);
  else
    w.Code(0xC0 + (v - 280), 8);
}

void FixedDistanceCode(BitWriter& w, int code) {
  w.Code(uint32_t(code), 5);
}

}  // namespace decode_test
