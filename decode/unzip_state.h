// The per-run extraction state and the data path of one member: the byte source that reads
// (and decrypts) the member's data in blocks of up to 16,000 bytes, the output block with
// its flush (size guard, CRC-32, progress), and the stored copy.
//
// The extraction component (archive/unzipper) owns the archive stream, the output file and
// the events; it lends them to the decoders through `MemberHost`, so this layer depends on
// nothing above it. Calls through the host happen once per block, never per byte.
#pragma once

#include <cstdint>
#include <memory>

namespace decode {

constexpr int kBlockSize = 16000;       // input and output blocks
constexpr int kBlockAlloc = 16001;      // as allocated
constexpr int kWorkAreaSize = 32780;    // windows and code tables of the decoders

// What the component provides to the data path of one member.
class MemberHost {
 public:
  virtual ~MemberHost() = default;

  // Before every input block of a compressed member: processes pending window messages
  // when the component is asked to, and raises EUserCanceled ("User Aborted Operation")
  // when an abort was requested meanwhile.
  virtual void BeforeInputBlock() = 0;
  // Reads up to `count` bytes of the archive at its current position; returns the count read
  // (fewer only at the end of the current volume).
  virtual int32_t ReadArchive(uint8_t* buffer, int32_t count) = 0;
  // Whether a short read may go on in the next volume (a spanned set with a volume handler).
  virtual bool CanContinueOnNextVolume() = 0;
  // Opens the next volume of the spanned set; later reads come from it.
  virtual void OpenNextVolume() = 0;

  // The output file: its current size and the write of one flushed block.
  virtual int64_t OutputPosition() = 0;
  virtual void WriteOutputFile(const uint8_t* data, int32_t count) = 0;
  // After each flushed block: `count` bytes were written, `written` in the member so far
  // (fires the percent events).
  virtual void OutputFlushed(int32_t count, int32_t written) = 0;
};

}  // namespace decode
