// The two bit readers of the decoders. Both take bits from the low end of their buffer
// (least significant bit first) and append input bytes above the bits they hold.
//
// Shrink and reduce (`RefillBits` / `TakeBits`): the run state's 32-bit BitBuffer and
// BitCount. RefillBits appends bytes while fewer than 25 bits are held and bytes come; it
// sets EndOfData when it could append no byte at all and clears it when it appended one.
// Past the end nothing is appended, so missing bits read as 0; BitCount then stops at 0.
//
// Deflate and implode (`LsbReader`): a 64-bit buffer local to one decoder call. Ensure(n)
// appends whole bytes until n bits are held; past the end of the member's data it appends
// LastByte (the byte that came last) again, so a stream whose last code ends in the final
// byte decodes although more bits were asked for. Only a corrupt stream uses those invented
// bits; once it has asked for more than kPhantomLimit of them, Ensure fails and the decoder
// stops (a stream could otherwise loop on invented bits without producing output).
#pragma once

#include <cstdint>

#include "decode/unzip_state.h"

namespace decode {

inline void RefillBits(TUnZipState& s) {
  bool appended = false;
  uint8_t b;
  while (s.BitCount < 25 && FetchByte(s, b) == 8) {
    s.BitBuffer |= uint32_t(b) << s.BitCount;
    s.BitCount = uint16_t(s.BitCount + 8);
    appended = true;
  }
  s.EndOfData = !appended;
}

inline uint32_t TakeBits(TUnZipState& s, int n) {
  if (s.BitCount < n) RefillBits(s);
  const uint32_t v = s.BitBuffer & ((1u << n) - 1);
  s.BitBuffer >>= n;
  s.BitCount = s.BitCount >= n ? uint16_t(s.BitCount - n) : 0;
  return v;
}

// Invented bytes past the end of the data after which Ensure fails. A valid stream asks for
// at most 6 (one symbol's worth of lookahead).
constexpr int kPhantomLimit = 64;

struct LsbReader {
  TUnZipState& s;
  uint64_t bits = 0;
  int count = 0;
  int phantom = 0;

  explicit LsbReader(TUnZipState& state) : s(state) {}

  // n <= 56.
  bool Ensure(int n) {
    while (count < n) {
      uint8_t b;
      if (FetchByte(s, b) == 8) {
        s.LastByte = b;
      } else {
        if (++phantom > kPhantomLimit) return false;
        b = uint8_t(s.LastByte);
      }
      bits |= uint64_t(b) << count;
      count += 8;
    }
    return true;
  }
  uint32_t Peek(int n) const { return uint32_t(bits & ((uint64_t(1) << n) - 1)); }
  void Drop(int n) {
    bits >>= n;
    count -= n;
  }
  // Takes n raw bits (n <= 32); false when the data has run out as described above.
  bool Take(int n, uint32_t& v) {
    if (!Ensure(n)) return false;
    v = Peek(n);
    Drop(n);
    return true;
  }
};

}  // namespace decode
