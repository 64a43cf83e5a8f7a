// Method 1, shrink: LZW with codes of 9 to 13 bits and partial clearing (ZIP application
// note, "Shrinking").
//
// Work area layout:
//   offset     0  Prefix  8195 signed 16-bit entries: the code this code extends, -1 = free
//   offset 16390  Suffix  8195 bytes: the last byte of each code's string
//   offset 24585  Stack   8195 bytes: one code's string, filled from the top so it ends up
//                         in order (positions 0-8191)
//
// Control code 256 is followed by 1 (one more bit per code) or 2 (partial clear: every code
// above 256 that is not the prefix of another code becomes free).
//
// A partial clear must not cost a scan of the whole table: a stream of nothing but clears
// would otherwise take seconds per megabyte. Beside the tables, an index (on the heap, per
// member) keeps for every code how many codes above 256 extend it, the set of leaves (codes
// above 256 that are defined and extended by none) and the set of free codes, both as
// bitmaps with a summary word per 4096 codes. A clear then frees exactly the leaves, in time
// proportional to their number, and the next free code is found in a few word operations.
//
// Streams the format does not describe stop the member (status kStatusBadData, the output
// so far is flushed and the member fails): a code width beyond 13 bits, a string whose
// prefix chain reaches a free code (a code not defined so far), and a chain longer than the
// stack (a cycle). So every table index stays below 8193 and the stack never overflows.
#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

#include "decode/bit_readers.h"
#include "decode/methods.h"

namespace decode {
namespace {

constexpr int kFirstFree = 257;
constexpr int kCodeLimit = 8192;  // codes 0-8191
constexpr int kMaxCodeSize = 13;
constexpr int16_t kFree = -1;

struct ShrinkTables {
  int16_t Prefix[8195];
  uint8_t Suffix[8195];
  uint8_t Stack[8195];
};
static_assert(offsetof(ShrinkTables, Suffix) == 16390 && offsetof(ShrinkTables, Stack) == 24585);
static_assert(sizeof(ShrinkTables) == kWorkAreaSize);

// A set of codes 0-8191: one bit per code, and one summary bit per word that is not zero.
class CodeSet {
 public:
  void Add(int code) {
    words_[code >> 6] |= uint64_t{1} << (code & 63);
    summary_[code >> 12] |= uint64_t{1} << ((code >> 6) & 63);
  }
  void Remove(int code) {
    uint64_t& word = words_[code >> 6];
    word &= ~(uint64_t{1} << (code & 63));
    if (word == 0) summary_[code >> 12] &= ~(uint64_t{1} << ((code >> 6) & 63));
  }
  // The smallest code in the set that is `code` or above; kCodeLimit when there is none.
  int Next(int code) const {
    if (code >= kCodeLimit) return kCodeLimit;
    int word = code >> 6;
    if (const uint64_t bits = words_[word] & (~uint64_t{0} << (code & 63)))
      return (word << 6) + std::countr_zero(bits);
    for (++word; word < kWords;) {
      const uint64_t marks = summary_[word >> 6] & (~uint64_t{0} << (word & 63));
      if (marks != 0) {
        word = ((word >> 6) << 6) + std::countr_zero(marks);
        return (word << 6) + std::countr_zero(words_[word]);
      }
      word = ((word >> 6) + 1) << 6;
    }
    return kCodeLimit;
  }

 private:
  static constexpr int kWords = kCodeLimit / 64;
  uint64_t words_[kWords] = {};
  uint64_t summary_[kWords / 64] = {};
};

// Which codes extend which, kept up to date as codes are defined and freed.
struct ShrinkIndex {
  uint16_t Children[kCodeLimit] = {};  // codes above 256 whose prefix is this code
  CodeSet Leaves;                      // defined codes above 256 without children
  CodeSet Free;                        // free codes above 256
  int16_t Cleared[kCodeLimit] = {};    // the leaves of one partial clear
};

void Define(ShrinkTables& t, ShrinkIndex& x, int code, int prefix, uint8_t suffix) {
  t.Prefix[code] = int16_t(prefix);
  t.Suffix[code] = suffix;
  x.Free.Remove(code);
  if (prefix >= kFirstFree && x.Children[prefix]++ == 0) x.Leaves.Remove(prefix);
  if (x.Children[code] == 0) x.Leaves.Add(code);
}

// Frees the leaves: codes above 256 that no other code uses as its prefix. Codes that lose
// their last child here become leaves for the next clear, not for this one.
void PartialClear(ShrinkTables& t, ShrinkIndex& x, int& freeEnt) {
  int count = 0;
  for (int c = x.Leaves.Next(kFirstFree); c < kCodeLimit; c = x.Leaves.Next(c + 1))
    x.Cleared[count++] = int16_t(c);
  for (int i = 0; i < count; ++i) {
    const int c = x.Cleared[i];
    const int prefix = t.Prefix[c];
    t.Prefix[c] = kFree;
    x.Leaves.Remove(c);
    x.Free.Add(c);
    if (prefix >= kFirstFree && --x.Children[prefix] == 0 && t.Prefix[prefix] != kFree)
      x.Leaves.Add(prefix);
  }
  freeEnt = x.Free.Next(kFirstFree);
}

}  // namespace

int DecodeShrunk(TUnZipState& s) {
  auto& t = *new (s.WorkArea) ShrinkTables;
  const auto index = std::make_unique<ShrinkIndex>();
  ShrinkIndex& x = *index;
  for (int c = 0; c < 256; ++c) {
    t.Prefix[c] = 0;
    t.Suffix[c] = uint8_t(c);
  }
  for (int c = 256; c <= kCodeLimit; ++c) t.Prefix[c] = kFree;
  for (int c = kFirstFree; c < kCodeLimit; ++c) x.Free.Add(c);

  int codeSize = 9;
  int freeEnt = kFirstFree;
  int status = kStatusOk;

  uint32_t oldCode = TakeBits(s, codeSize);
  if (!s.EndOfData) {
    uint8_t finChar = uint8_t(oldCode);
    PutOutputByte(s, finChar);
    for (;;) {
      const uint32_t code = TakeBits(s, codeSize);
      if (s.EndOfData) break;
      if (code == 256) {
        const uint32_t control = TakeBits(s, codeSize);
        if (s.EndOfData) break;
        if (control == 1) {
          if (codeSize == kMaxCodeSize) {
            status = kStatusBadData;
            break;
          }
          ++codeSize;
        } else if (control == 2) {
          PartialClear(t, x, freeEnt);
        }
        continue;
      }
      // Collect the string of `code` on the stack, last byte first.
      int sp = kCodeLimit;
      uint32_t c = code;
      if (t.Prefix[c] == kFree) {
        // Not defined (yet): the previous string followed by its own first byte.
        t.Stack[--sp] = finChar;
        c = oldCode;
      }
      while (c >= 256 && sp > 1 && t.Prefix[c] != kFree) {
        t.Stack[--sp] = t.Suffix[c];
        c = uint32_t(t.Prefix[c]);
      }
      if (c >= 256) {
        status = kStatusBadData;
        break;
      }
      finChar = uint8_t(c);
      t.Stack[--sp] = finChar;
      const int length = kCodeLimit - sp;
      if (s.OutCount + length < kBlockSize) {
        // Room in the output block: one move, no flush.
        std::memcpy(s.OutBuffer + s.OutCount, t.Stack + sp, size_t(length));
        s.OutCount = uint16_t(s.OutCount + length);
        s.OutPos = s.OutCount;
      } else {
        WriteOutput(s, t.Stack + sp, length);
      }

      if (freeEnt < kCodeLimit) {
        Define(t, x, freeEnt, int(oldCode), finChar);
        freeEnt = x.Free.Next(freeEnt + 1);
      }
      oldCode = code;
    }
  }
  FlushOutput(s);
  return status;
}

}  // namespace decode
