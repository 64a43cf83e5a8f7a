// Methods 2-5, reduce with compression factor 1-4 (ZIP application note, "Reducing").
//
// Work area layout:
//   offset     0  window of 16384 bytes (the largest distance is 16 * 256 = 4096)
//   offset 16384  follower sets: 256 rows of 64 bytes, row n for the bytes that follow n
// The set lengths (0-63) are kept apart in a local array.
//
// Stream: first, for each byte value 255 down to 0, a 6-bit set length and that many 8-bit
// followers. Then each byte: when the previous byte's set is empty, 8 plain bits; otherwise
// one bit, 1 = 8 plain bits follow, 0 = an index into the set of BitsForSetLength bits.
// Those bytes drive the expansion with the escape byte 144: 144 0 is a literal 144; 144 V
// starts a match of length (V & mask) + 3 (a full mask takes one more length byte) at
// distance (V >> shift) * 256 + next byte + 1.
//
// Nothing in the data is checked: an index beyond the set reads a zero, a distance reaching
// before the first byte yields zeros, and the output is limited to OutputSize. A valid
// stream ends within its data (the encoder pads the last byte); a stream that goes on
// reading once every bit of the data is used would fill OutputSize -- up to 2 GiB claimed
// by a damaged record -- from nothing, so after kPhantomSymbols such bytes the decoder stops
// and the member fails its CRC check.
#include <cstring>

#include "decode/bit_readers.h"
#include "decode/methods.h"
#include "decode/sliding_window.h"

namespace decode {
namespace {

constexpr int kWindowSize = 16384;
constexpr int kFollowerOffset = 16384;
constexpr uint8_t kEscape = 144;
constexpr int kPhantomSymbols = 16;
static_assert(kFollowerOffset + 256 * 64 <= kWorkAreaSize);

// Index width for a follower set of `length` entries (1-2: 1 bit ... 33-63: 6 bits).
int BitsForSetLength(int length) {
  int bits = 1;
  while ((1 << bits) < length) ++bits;
  return bits;
}

}  // namespace

int DecodeReduced(TUnZipState& s, int factor) {
  uint8_t* followers = s.WorkArea + kFollowerOffset;
  uint8_t setLength[256];
  uint8_t setBits[256];

  std::memset(followers, 0, 256 * 64);
  for (int x = 255; x >= 0; --x) {
    setLength[x] = uint8_t(TakeBits(s, 6));
    setBits[x] = uint8_t(BitsForSetLength(setLength[x]));
    for (int i = 0; i < setLength[x]; ++i) followers[x * 64 + i] = uint8_t(TakeBits(s, 8));
  }

  const int lengthMask = 0xFF >> factor;  // factor 1: 0x7F ... factor 4: 0x0F
  const int distanceShift = 8 - factor;

  SlidingWindow window(s, s.WorkArea, kWindowSize);

  int state = 0;
  int v = 0;
  int length = 0;
  uint8_t last = 0;
  int phantom = 0;
  while (window.Produced() < s.OutputSize) {
    if (s.EndOfData && s.BitCount == 0 && ++phantom > kPhantomSymbols) {
      window.WriteOutRest();
      FlushOutput(s);
      return kStatusBadData;
    }
    uint8_t c;
    if (setLength[last] == 0 || TakeBits(s, 1) == 1) {
      c = uint8_t(TakeBits(s, 8));
    } else {
      const uint32_t index = TakeBits(s, setBits[last]);
      c = index < setLength[last] ? followers[last * 64 + index] : 0;
    }
    last = c;

    switch (state) {
      case 0:
        if (c == kEscape)
          state = 1;
        else
          window.Put(c);
        break;
      case 1:
        if (c == 0) {
          window.Put(kEscape);
          state = 0;
        } else {
          v = c;
          length = v & lengthMask;
          state = length == lengthMask ? 2 : 3;
        }
        break;
      case 2:
        length += c;
        state = 3;
        break;
      default: {
        const int distance = ((v >> distanceShift) << 8) + c + 1;
        window.Copy(distance, int(std::min<int64_t>(length + 3, s.OutputSize - window.Produced())));
        state = 0;
        break;
      }
    }
  }
  window.WriteOutRest();
  FlushOutput(s);
  return kStatusOk;
}

}  // namespace decode
