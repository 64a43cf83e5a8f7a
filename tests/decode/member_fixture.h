// Test helpers of the entry decoder: a MemberHost that serves an in-memory archive (in one or
// more volumes) and captures the output with every flush, a runner that extracts one member
// the way the extraction component does, a bit writer for hand-built streams and the
// encryption of a member with the traditional cipher.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "decode/unzip_state.h"

namespace decode_test {

using Bytes = std::vector<uint8_t>;

Bytes FromString(const std::string& s);

// `n` bytes of a pattern that does not repeat within a block, to catch misplaced bytes.
Bytes Pattern(size_t n);

class FakeHost : public decode::MemberHost {
 public:
  std::vector<Bytes> volumes;  // the archive's data, volume by volume
  size_t volume = 0;
  size_t position = 0;
  bool canContinue = false;
  std::function<void()> beforeBlock;  // runs in BeforeInputBlock (e.g. raise an abort)

  Bytes output;
  std::vector<int32_t> flushes;      // count of each flushed block
  std::vector<int32_t> writtenSeen;  // `written` of each flush
  std::vector<int32_t> writes;       // count of each write to the file
  int inputBlocks = 0;
  int volumesOpened = 0;

  void BeforeInputBlock() override;
  int32_t ReadArchive(uint8_t* buffer, int32_t count) override;
  bool CanContinueOnNextVolume() override { return canContinue; }
  void OpenNextVolume() override;
  void SkipArchive(int64_t count) override { position += size_t(count); }
  int64_t OutputPosition() override { return int64_t(output.size()); }
  void WriteOutputFile(const uint8_t* data, int32_t count) override;
  void OutputFlushed(int32_t count, int32_t written) override;
};

// What one member's extraction gave.
struct MemberResult {
  int status = 0;
  bool biggerThanUncompressed = false;  // EBiggerThanUncompressed ended the decoding
  uint32_t crc = 0;                     // FinalCrc
  Bytes output;
  std::vector<int32_t> flushes;
  int inputBlocks = 0;
  uint8_t checkByte = 0;  // encrypted members: the header's check byte
};

struct MemberSpec {
  uint16_t method = 0;
  uint16_t flags = 0;
  Bytes data;  // as stored in the archive (with the 12-byte header when encrypted)
  int64_t uncompressedSize = 0;
  std::string password;
};

// Extracts the member as the component does: DecryptHeader (encrypted members),
// ResetForMember, DecodeMember with EBiggerThanUncompressed caught. Other exceptions pass.
MemberResult RunMember(const MemberSpec& spec);
MemberResult RunMember(const MemberSpec& spec, FakeHost& host, decode::TUnZipState& state);

uint32_t Crc32(const Bytes& data);  // the complemented CRC-32 of `data`

// The traditional encryption of `plain` with its 12-byte header (11 filler bytes, then the
// check byte).
Bytes Encrypt(const std::string& password, const Bytes& plain, uint8_t checkByte);

// Writes bit fields least significant bit first, as deflate, implode, shrink and reduce
// read them.
class BitWriter {
 public:
  // `count` bits of `value`, low bit first (plain fields: BTYPE, extra bits, LEN, ...).
  BitWriter& Bits(uint32_t value, int count);
  // A prefix code of `length` bits, most significant bit first (deflate's Huffman codes).
  BitWriter& Code(uint32_t code, int length);
  // Pads to a byte boundary with zero bits.
  BitWriter& Align();
  BitWriter& Byte(uint8_t b) { return Align().Bits(b, 8); }
  Bytes Finish();

 private:
  Bytes bytes_;
  uint32_t acc_ = 0;
  int count_ = 0;
};

// Fixed-code deflate symbols (RFC 1951 3.2.6), written into a BitWriter.
void FixedLiteral(BitWriter& w, int literal);    // 0-287 (286, 287 are invalid codes)
void FixedDistanceCode(BitWriter& w, int code);  // 0-31, 5 bits

}  // namespace decode_test
