// Lookup tables of one prefix code, shared by the deflate and implode decoders.
//
// A table is a first-level array indexed by the next `width` bits of input (least
// significant bit first, the order in which both formats pack their codes), followed by the
// sub-tables of codes longer than `width`. One 32-bit entry per slot:
//
//   bits  0-4   code bits: how many input bits this entry's code occupies at its level
//               (for a link: the first-level width); bits 5-7 are zero, so the low byte
//               is the bit count a decoder consumes
//   bits  8-12  extra bits that follow the code (value entries), or the sub-table's
//               index width (links)
//   bit  13     kEntryEnd      deflate's end-of-block code (plain code 256)
//   bit  14     kEntryLink     a link to a sub-table
//   bit  15     kEntryInvalid  no code or no value for this bit pattern
//   bits 16-30  the plain value, the base value, or the sub-table's start index
//   bit  31     kEntryPlain    a plain value (deflate literal, implode symbol): the entry
//               is negative as a signed number
//
// A lookup reads entry = t[bits & mask(width)]; a link continues with
// t[start + ((bits >> width) & mask(sub width))], whose code bits count after the first
// `width` bits.
#pragma once

#include <cstdint>
#include <memory>

namespace decode {

constexpr uint32_t kEntryEnd = 1u << 13;
constexpr uint32_t kEntryLink = 1u << 14;
constexpr uint32_t kEntryInvalid = 1u << 15;
constexpr uint32_t kEntryPlain = 1u << 31;
// Entries hold at most this many (values and sub-table starts have 15 bits).
constexpr uint32_t kMaxTableEntries = 0x7FFF;

// Extra-bit count that marks a value as missing in the tables given to the builder.
constexpr uint8_t kNoValue = 0xFF;
// Longest code either format allows (implode: 16 bits, deflate: 15).
constexpr int kMaxCodeBits = 16;

constexpr int EntryBits(uint32_t e) {
  return int(e & 0x1F);
}
constexpr int EntryExtra(uint32_t e) {
  return int((e >> 8) & 0x1F);
}
constexpr uint32_t EntryValue(uint32_t e) {
  return (e >> 16) & 0x7FFF;
}

// Storage of one code's tables, kept and reused by the decoder between builds.
struct DecodeTable {
  std::unique_ptr<uint32_t[]> Entries;
  uint32_t Capacity = 0;  // entries allocated
  uint32_t Size = 0;      // entries in use (first level plus sub-tables)
  int Width = 0;          // first-level width actually used
};

enum BuildResult : int {
  kBuildComplete = 0,
  kBuildIncomplete = 1,
  kBuildBad = 2,
  kBuildNoMemory = 3
};

// Builds the tables of the code whose `count` lengths are given (0 = code unused). Codes
// below `simple` are plain values (the code itself; 256 marks deflate's end of block); code
// `simple + i` takes base[i] and extra[i] (extra[i] == kNoValue: no value, marked invalid).
// `width` is lowered to the longest length and raised to the shortest; the width used is
// stored in the table. Returns kBuildComplete, kBuildIncomplete (some patterns unused and
// marked invalid; a code whose longest length is 1 counts as complete), kBuildBad
// (over-subscribed, or a length above 16) or kBuildNoMemory (after the box
// "*** inflate out of memory ***" / "Error").
int BuildDecodeTable(const uint8_t* lengths, int count, int simple, const uint16_t* base,
                     const uint8_t* extra, int width, DecodeTable& table);

// Replaces the allocation of table storage (tests: simulate exhausted memory). nullptr
// restores the default, which returns nullptr when memory runs out.
using TableAllocator = uint32_t* (*)(uint32_t entries);
void SetTableAllocator(TableAllocator allocator);

}  // namespace decode
