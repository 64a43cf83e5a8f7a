// The fuzz harness: input layouts, an in-memory host and the checks on every member run.
#include "fuzz/harness.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "decode/crc32.h"
#include "decode/unzip_errors.h"
#include "decode/unzip_state.h"
#include "toolkit/headless/driver.h"

namespace decode_fuzz {
namespace {

// Cap on the recorded output size: three size bytes could give up to 16777215, and Size3 clamps
// them to this 1 MiB.
constexpr int64_t kMaxSize = 1 << 20;

// Serves the member data from memory and, instead of writing a file, checks every write and flush
// report, storing the broken rule in problem; a later problem replaces an earlier one.
class Host : public decode::MemberHost {
 public:
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t position = 0;
  int64_t written = 0;
  int64_t reported = 0;  // bytes of the flush reports
  // Starts from all ones, so RunInput compares its complement with the decoder's FinalCrc.
  uint32_t crc = 0xFFFFFFFFu;
  std::string problem;

  void BeforeInputBlock() override {}
  int32_t ReadArchive(uint8_t* buffer, int32_t count) override {
    // Gives the decoder up to count bytes of what is left of the member data; at the end of the
    // data it returns 0.
    const size_t n = std::min(size_t(count), size - position);
    std::memcpy(buffer, data + position, n);
    position += n;
    return int32_t(n);
  }
  // The input is a single volume, so the decoder is never offered a next one.
  bool CanContinueOnNextVolume() override { return false; }
  void OpenNextVolume() override {}
  void SkipArchive(int64_t count) override { position += size_t(count); }
  int64_t OutputPosition() override { return written; }
  // A write carries one or more blocks; only the member's last block may be shorter than
  // 16000 bytes, and every block is reported before the next write.
  void WriteOutputFile(const uint8_t* bytes, int32_t count) override {
    if (count < 1) problem = "empty write";
    // With 16000-byte blocks, a write arriving after 16500 bytes is flagged, since only a member's
    // last block may be short.
    if (written % decode::kBlockSize != 0) problem = "a write behind a partial block";
    // Every earlier write must already be covered by flush reports before the next write starts.
    if (reported != written) problem = "a write before the last one was reported";
    crc = decode::CrcUpdate(crc, bytes, size_t(count));
    written += count;
  }
  void OutputFlushed(int32_t count, int32_t total) override {
    // Each report must be 1 to kBlockSize bytes, its total must equal the running sum of counts,
    // and that total may not pass what was written.
    reported += count;
    if (count < 1 || count > decode::kBlockSize || total != reported || total > written)
      problem = "flush report out of step";
  }
};

// Reads a little-endian 3-byte size: bytes 00 00 02 give 131072, while FF FF FF is clamped to
// 1048576.
int64_t Size3(const uint8_t* p) {
  return std::min<int64_t>(p[0] | p[1] << 8 | p[2] << 16, kMaxSize);
}

}  // namespace

// Leaves target untouched when the name matches none of the five.
bool TargetByName(const std::string& name, Target& target) {
  const struct {
    const char* name;
    Target target;
  } names[] = {{"shrink", Target::Shrink},
               {"reduce", Target::Reduce},
               {"implode", Target::Implode},
               {"inflate", Target::Inflate},
               {"member", Target::Member}};
  for (const auto& n : names)
    if (name == n.name) {
      target = n.target;
      return true;
    }
  return false;
}

// Splits the input into its layout header and member data, decodes the member with Host as archive
// and output, then checks sizes, flush reports and CRC; too-short inputs return "" without
// running.
std::string RunInput(Target target, const uint8_t* data, size_t size) {
  uint16_t method = 0, flags = 0;
  int64_t outSize = 0;
  std::string password;
  size_t header = 0;
  switch (target) {
    case Target::Shrink:
    case Target::Inflate:
      if (size < 3) return "";
      method = target == Target::Shrink ? 1 : 8;
      outSize = Size3(data);
      header = 3;
      break;
    case Target::Reduce:
    case Target::Implode:
      if (size < 4) return "";
      // Byte 0 = 0x07 gives reduce method 2 + 3 = 5; implode keeps only flag bits 1 and 2, so only
      // the member target can set the encryption bit.
      method = target == Target::Reduce ? uint16_t(2 + (data[0] & 3)) : 6;
      flags = target == Target::Implode ? uint16_t(data[0] & 6) : 0;
      outSize = Size3(data + 1);
      header = 4;
      break;
    case Target::Member:
      if (size < 6) return "";
      method = data[0] % 10;
      flags = data[1];
      outSize = Size3(data + 2);
      // The password length is clamped to the bytes present: size 10 with length byte 20 takes 4
      // password bytes and leaves no member data.
      header = 6 + std::min<size_t>(data[5], size - 6);
      password.assign(reinterpret_cast<const char*>(data + 6), header - 6);
      break;
  }
  Host host;
  host.data = data + header;
  host.size = size - header;
  auto state = std::make_unique<decode::TUnZipState>();
  state->Host = &host;
  state->CompressedSize = int64_t(host.size);
  state->UncompressedSize = outSize;
  state->Flags = flags;
  state->Method = method;
  // The component refuses encrypted members too short for their encryption header.
  if (state->Encrypted() && state->CompressedSize < 12) return "";
  if (state->Encrypted()) decode::DecryptHeader(*state, password);
  decode::ResetForMember(*state);
  try {
    // Running past the recorded size ends with EBiggerThanUncompressed, an accepted end after
    // which the checks still run; any other exception leaves RunInput.
    decode::DecodeMember(*state);
  } catch (const decode::EBiggerThanUncompressed&) {
  }
  if (!host.problem.empty()) return host.problem;
  if (host.written > outSize) return "output beyond the recorded size";
  if (host.written != state->Written) return "Written out of step";
  if (host.reported != host.written) return "bytes written but not reported";
  // A CRC computed independently over the bytes actually written must equal the decoder's, so
  // bytes it counts but never writes show here.
  if (~host.crc != decode::FinalCrc(*state)) return "CRC differs from the bytes written";
  return "";
}

// The OK answer replaces whatever box handler was set before.
void AnswerBoxes() {
  toolkit::headless::SetBoxHandler([](const toolkit::headless::BoxInfo&) {
    return toolkit::headless::BoxAnswer(toolkit::ModalResult::OK);
  });
}

}  // namespace decode_fuzz
