// Method 6, implode: LZ77 over a 4K or 8K dictionary with Shannon-Fano coded literals,
// lengths and distances (ZIP application note, "Imploding").
//
// Flags of the member record: bit 1 (2) set = 8K dictionary, 7 low distance bits (else 4K,
// 6 bits); bit 2 (4) set = three trees, literals coded with a 256-code tree and minimum match
// length 3 (else two trees, literals as 8 plain bits, minimum match length 2).
//
// Tree description, read byte by byte: count - 1, then count bytes, each giving
// (high nibble + 1) codes of length (low nibble + 1); the lengths must add up to exactly 256
// (literal tree) or 64 (length and distance trees), else status kStatusBadTree.
// Codes are canonical codes written with their bits inverted, so lookups use the inverted
// input bits. Work area: the 32768-byte window at offset 0.
//
// Each item: 1 bit; 1 = a literal; 0 = the low distance bits (6 or 7 plain bits), the
// distance code (high bits), the length code (63 takes 8 more plain bits), then a copy of
// length + minimum from distance + 1 back. Positions not written yet read as zero.
#include <algorithm>
#include <cstring>

#include "decode/bit_readers.h"
#include "decode/decode_table.h"
#include "decode/methods.h"
#include "decode/sliding_window.h"

namespace decode {
namespace {

constexpr int kWindowSize = 32768;
constexpr int kMaxCode = 16;  // Shannon-Fano codes have at most 16 bits

int ReadTree(TUnZipState& s, int codes, uint8_t* lengths) {
  auto next = [&s]() -> int {
    uint8_t b = 0;
    FetchByte(s, b);
    return b;
  };
  const int count = next() + 1;
  int filled = 0;
  for (int i = 0; i < count; ++i) {
    const int b = next();
    const int length = (b & 0x0F) + 1;
    const int repeat = (b >> 4) + 1;
    if (filled + repeat > codes) return kStatusBadTree;
    for (int k = 0; k < repeat; ++k) lengths[filled++] = uint8_t(length);
  }
  return filled == codes ? kStatusOk : kStatusBadTree;
}

// Reads one symbol of a tree; false when the data ran out (LsbReader) or the code is invalid.
bool DecodeSymbol(LsbReader& r, const DecodeTable& t, uint32_t& value) {
  if (!r.Ensure(kMaxCode)) return false;
  uint32_t inverted = ~uint32_t(r.bits);
  uint32_t e = t.Entries[inverted & ((1u << t.Width) - 1)];
  if (e & kEntryLink) {
    r.Drop(t.Width);
    inverted >>= t.Width;
    e = t.Entries[EntryValue(e) + (inverted & ((1u << EntryExtra(e)) - 1))];
  }
  if (e & kEntryInvalid) return false;
  r.Drop(EntryBits(e));
  value = EntryValue(e);
  return true;
}

}  // namespace

int DecodeImploded(TUnZipState& s) {
  const bool threeTrees = (s.Flags & 4) != 0;
  const int lowBits = (s.Flags & 2) ? 7 : 6;
  const int minMatch = threeTrees ? 3 : 2;
  const int distanceWidth = s.CompressedLeft > 200000 ? 8 : 7;

  DecodeTable literals, lengths, distances;
  uint8_t codeLengths[256];
  struct Tree {
    DecodeTable* table;
    int codes;
    int width;
  };
  const Tree trees[] = {{&literals, 256, 9}, {&lengths, 64, 7}, {&distances, 64, distanceWidth}};
  for (const Tree& tree : trees) {
    if (tree.table == &literals && !threeTrees) continue;
    int status = ReadTree(s, tree.codes, codeLengths);
    if (status == kStatusOk)
      status = BuildDecodeTable(codeLengths, tree.codes, tree.codes, nullptr, nullptr, tree.width,
                                *tree.table);
    if (status != kStatusOk) {
      FlushOutput(s);
      return status;
    }
  }

  SlidingWindow window(s, s.WorkArea, kWindowSize);

  LsbReader r(s);
  while (window.Produced() < s.OutputSize) {
    uint32_t isLiteral, value;
    if (!r.Take(1, isLiteral)) break;
    if (isLiteral) {
      const bool ok = threeTrees ? DecodeSymbol(r, literals, value) : r.Take(8, value);
      if (!ok) break;
      window.Put(uint8_t(value));
      continue;
    }
    uint32_t low, high, length;
    if (!r.Take(lowBits, low) || !DecodeSymbol(r, distances, high) ||
        !DecodeSymbol(r, lengths, length))
      break;
    if (length == 63) {
      uint32_t more;
      if (!r.Take(8, more)) break;
      length += more;
    }
    const int distance = int((high << lowBits) | low) + 1;
    window.Copy(distance,
                int(std::min<int64_t>(int(length) + minMatch, s.OutputSize - window.Produced())));
  }
  if (window.Produced() < s.OutputSize) {
    // An invalid code, or data that ran out: the window is dropped, the block flushed.
    FlushOutput(s);
    return kStatusBadData;
  }
  window.WriteOutRest();
  FlushOutput(s);
  return s.CompressedLeft > 0 ? kStatusInputLeft : kStatusOk;
}

}  // namespace decode
