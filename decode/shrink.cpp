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
// Streams the format does not describe stop the member (status kStatusBadData, the output
// so far is flushed and the CRC check fails): a code width beyond 13 bits, a string whose
// prefix chain reaches a free code (a code not defined so far), and a chain longer than the
// stack (a cycle). So every table index stays below 8193 and the stack never overflows.
#include <cstddef>
#include <cstring>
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

// Frees the leaves: codes above 256 that no other code uses as its prefix.
void PartialClear(ShrinkTables& t, int& freeEnt) {
  bool isPrefix[kCodeLimit] = {};
  for (int c = kFirstFree; c < kCodeLimit; ++c)
    if (t.Prefix[c] >= kFirstFree) isPrefix[t.Prefix[c]] = true;
  for (int c = kFirstFree; c < kCodeLimit; ++c)
    if (!isPrefix[c]) t.Prefix[c] = kFree;
  freeEnt = kFirstFree;
  while (freeEnt < kCodeLimit && t.Prefix[freeEnt] != kFree) ++freeEnt;
}

}  // namespace

int DecodeShrunk(TUnZipState& s) {
  auto& t = *new (s.WorkArea) ShrinkTables;
  for (int c = 0; c < 256; ++c) {
    t.Prefix[c] = 0;
    t.Suffix[c] = uint8_t(c);
  }
  for (int c = 256; c <= kCodeLimit; ++c) t.Prefix[c] = kFree;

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
          PartialClear(t, freeEnt);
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
        t.Prefix[freeEnt] = int16_t(oldCode);
        t.Suffix[freeEnt] = finChar;
        do ++freeEnt;
        while (freeEnt < kCodeLimit && t.Prefix[freeEnt] != kFree);
      }
      oldCode = code;
    }
  }
  FlushOutput(s);
  return status;
}

}  // namespace decode
