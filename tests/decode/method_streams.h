// Hand-built streams of the old methods: writers that put codes into a bit stream the way
// the decoders read them (ZIP application note 5.1 shrink, 5.2 reduce, 5.3 implode), and one
// whole, well-formed stream of every method and variant with the content it decodes to. The
// edge cases of each format are tested in methods_test.cpp; the whole streams are also put
// into ZIP archives (tests/archive/method_archives.cpp), so every method is decoded through
// a whole archive without archives from outside the repository.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/decode/member_fixture.h"

namespace decode_test {

// A shrink stream: codes of the current width, low bit first.
struct ShrinkWriter {
  BitWriter w;
  int width = 9;
  ShrinkWriter& Code(uint32_t c) {
    w.Bits(c, width);
    return *this;
  }
  ShrinkWriter& Wider() {  // control 256, 1
    Code(256).Code(1);
    ++width;
    return *this;
  }
  ShrinkWriter& PartialClear() { return Code(256).Code(2); }
};

// A reduce stream: follower sets (only the ones given non-empty), then bytes.
struct ReduceWriter {
  BitWriter w;
  std::vector<Bytes> sets = std::vector<Bytes>(256);
  void Sets();
  // A byte after `previous`, as 8 plain bits (with the flag bit when that set is not empty).
  void Plain(uint8_t previous, uint8_t b);
  // The byte at `index` of the set of `previous`: the flag bit 0, then the index in as many
  // bits as the set's length needs (one for one or two entries, ... six for 33 to 63).
  void Follower(uint8_t previous, size_t index);
};

// The bytes that stand for a reduce match of `length` bytes (3 or more) from `distance`
// back under compression factor 1-4: the escape 144, V (the length's low bits under the
// factor's mask, the distance's high bits above them), one more length byte when the low
// bits are all ones, then the distance's low byte.
std::vector<uint8_t> ReduceMatchBytes(int factor, int length, int distance);

// An implode stream whose length and distance trees give every one of their 64 symbols a
// 6-bit code, and whose literal tree (three-tree members) gives every byte an 8-bit code.
struct ImplodeWriter {
  BitWriter w;
  bool threeTrees;
  int lowBits;
  explicit ImplodeWriter(uint16_t flags);
  // Codes are canonical with every bit inverted, written from the top bit.
  void Literal(uint8_t b);
  void Match(int distance, int lengthSymbol, int extraLength = -1);
};

// One whole member stream and what it decodes to.
struct MethodStream {
  std::string name;  // the method and its variant, e.g. "implode-8k-3trees"
  uint16_t method = 0;
  uint16_t flags = 0;  // the method's bits of the general-purpose flags (implode's)
  Bytes data;
  Bytes content;
};

// Stored; shrink (codes defined as they come, the code about to be defined, wider codes, a
// partial clear and the codes it freed used again); reduce with each factor (follower sets,
// the escaped escape, short and long matches, distances with high bits); implode with each
// dictionary and tree count (short and long matches, overlapping ones, the dictionary's
// largest distance); deflate (a fixed-code block with a match). Each below 16,000 bytes of
// content, one output block.
std::vector<MethodStream> WholeMethodStreams();

}  // namespace decode_test
