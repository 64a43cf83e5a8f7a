// The writers of hand-built streams and the whole streams of every method (see
// method_streams.h).
#include "tests/decode/method_streams.h"

#include <algorithm>
#include <stdexcept>

namespace decode_test {

void ReduceWriter::Sets() {
  for (int x = 255; x >= 0; --x) {
    w.Bits(uint32_t(sets[size_t(x)].size()), 6);
    for (uint8_t f : sets[size_t(x)]) w.Bits(f, 8);
  }
}

void ReduceWriter::Plain(uint8_t previous, uint8_t b) {
  if (!sets[previous].empty()) w.Bits(1, 1);
  w.Bits(b, 8);
}

void ReduceWriter::Follower(uint8_t previous, size_t index) {
  int bits = 1;
  while ((size_t(1) << bits) < sets[previous].size()) ++bits;
  w.Bits(0, 1).Bits(uint32_t(index), bits);
}

std::vector<uint8_t> ReduceMatchBytes(int factor, int length, int distance) {
  const int lengthMask = 0xFF >> factor;
  const int low = std::min(length - 3, lengthMask);
  const int high = (distance - 1) >> 8;
  const int v = high << (8 - factor) | low;
  if (length < 3 || high > (0xFF >> (8 - factor)) || length - 3 - low > 255 || v == 0)
    throw std::invalid_argument("no reduce match of this length and distance");
  std::vector<uint8_t> bytes = {144, uint8_t(v)};
  if (low == lengthMask) bytes.push_back(uint8_t(length - 3 - low));
  bytes.push_back(uint8_t(distance - 1));
  return bytes;
}

ImplodeWriter::ImplodeWriter(uint16_t flags) : threeTrees(flags & 4), lowBits((flags & 2) ? 7 : 6) {
  if (threeTrees) {
    w.Bits(15, 8);                                 // 16 description bytes follow
    for (int i = 0; i < 16; ++i) w.Bits(0xF7, 8);  // 16 codes of 8 bits each
  }
  for (int tree = 0; tree < 2; ++tree) {
    w.Bits(3, 8);                                 // 4 description bytes follow
    for (int i = 0; i < 4; ++i) w.Bits(0xF5, 8);  // 16 codes of 6 bits each
  }
}

void ImplodeWriter::Literal(uint8_t b) {
  w.Bits(1, 1);
  if (threeTrees)
    w.Code(uint8_t(~b), 8);
  else
    w.Bits(b, 8);
}

void ImplodeWriter::Match(int distance, int lengthSymbol, int extraLength) {
  w.Bits(0, 1);
  w.Bits(uint32_t(distance - 1) & ((1u << lowBits) - 1), lowBits);
  w.Code(~uint32_t((distance - 1) >> lowBits) & 63, 6);
  w.Code(~uint32_t(lengthSymbol) & 63, 6);
  if (lengthSymbol == 63) w.Bits(uint32_t(extraLength), 8);
}

namespace {

// The content written beside a stream of literals and matches: a match copies `length`
// bytes from `distance` back, overlapping its own output when the distance is shorter. The
// whole streams never reach before their first byte.
struct Content {
  Bytes bytes;
  void Literal(uint8_t b) { bytes.push_back(b); }
  void Match(int distance, int length) {
    if (size_t(distance) > bytes.size()) throw std::invalid_argument("match before the start");
    for (int i = 0; i < length; ++i) bytes.push_back(bytes[bytes.size() - size_t(distance)]);
  }
};

MethodStream ShrinkStream() {
  ShrinkWriter s;
  s.Code('a').Code('b');  // 257 = ab
  s.Code(257);            // 258 = ba
  s.Code(259);            // the code about to be defined: 259 = aba
  s.Wider();              // 10-bit codes from here
  s.Code('c');            // 260 = abac
  s.PartialClear();       // 258 and 260 are prefixes of nothing: free again
  s.Code('d');            // 258 = cd, the lowest free code
  s.Code(258);            // 260 = dc
  s.Code(260);            // 261 = cdd
  s.Code(257);
  return {"shrink", 1, 0, s.w.Finish(),
          FromString("abababa"
                     "c"
                     "d"
                     "cd"
                     "dc"
                     "ab")};
}

MethodStream ReduceStream(int factor) {
  Content out;
  std::vector<uint8_t> fed;  // the bytes the expansion takes, before the follower sets
  auto literal = [&](uint8_t b) {
    fed.push_back(b);
    if (b == 144) fed.push_back(0);  // the escape byte itself: 144 0
    out.Literal(b);
  };
  auto match = [&](int distance, int length) {
    const std::vector<uint8_t> m = ReduceMatchBytes(factor, length, distance);
    fed.insert(fed.end(), m.begin(), m.end());
    out.Match(distance, length);
  };
  const int largest = 256 << factor;  // the distance's high bits all ones
  for (char c : std::string("reduce: a b c ab abc x\n")) literal(uint8_t(c));
  match(4, 6);
  literal(144);
  match(1, 150);  // longer than the mask: one more length byte
  while (out.bytes.size() < size_t(largest)) match(37, 250);
  match(largest, 20);
  literal('\n');

  ReduceWriter rw;
  rw.sets[' '] = {'a', 'b', 'c'};  // three followers: 2-bit index
  rw.sets['a'] = {'b'};            // one follower: 1-bit index
  rw.Sets();
  uint8_t previous = 0;
  for (uint8_t b : fed) {
    const Bytes& set = rw.sets[previous];
    const auto at = std::find(set.begin(), set.end(), b);
    if (at != set.end())
      rw.Follower(previous, size_t(at - set.begin()));
    else
      rw.Plain(previous, b);
    previous = b;
  }
  return {"reduce-" + std::to_string(factor), uint16_t(factor + 1), 0, rw.w.Finish(), out.bytes};
}

MethodStream ImplodeStream(uint16_t flags) {
  ImplodeWriter iw(flags);
  Content out;
  const int minMatch = (flags & 4) ? 3 : 2;
  const int largest = (flags & 2) ? 8192 : 4096;
  auto literal = [&](uint8_t b) {
    iw.Literal(b);
    out.Literal(b);
  };
  auto match = [&](int distance, int length) {
    const int symbol = std::min(length - minMatch, 63);
    iw.Match(distance, symbol, length - minMatch - symbol);
    out.Match(distance, length);
  };
  for (char c : std::string("implode: abcdefgh\n")) literal(uint8_t(c));
  match(9, minMatch);  // the shortest match
  match(3, 70);        // an extra length byte; overlapping its own output
  while (out.bytes.size() < size_t(largest)) match(29, 300);
  match(largest, 40);
  literal('\n');
  const std::string name = std::string("implode-") + ((flags & 2) ? "8k" : "4k") + "-" +
                           ((flags & 4) ? "3trees" : "2trees");
  return {name, 6, flags, iw.w.Finish(), out.bytes};
}

MethodStream DeflateStream() {
  BitWriter w;
  Content out;
  w.Bits(1, 1).Bits(1, 2);  // BFINAL, BTYPE 01: fixed codes
  for (char c : std::string("deflate: abcd")) {
    FixedLiteral(w, uint8_t(c));
    out.Literal(uint8_t(c));
  }
  FixedLiteral(w, 264);     // length 10
  FixedDistanceCode(w, 3);  // distance 4
  out.Match(4, 10);
  FixedLiteral(w, '\n');
  out.Literal('\n');
  FixedLiteral(w, 256);  // end of block
  return {"deflate", 8, 0, w.Finish(), out.bytes};
}

}  // namespace

std::vector<MethodStream> WholeMethodStreams() {
  const Bytes stored = FromString("stored: the bytes as they are\n");
  std::vector<MethodStream> streams = {{"stored", 0, 0, stored, stored}, ShrinkStream()};
  for (int factor = 1; factor <= 4; ++factor) streams.push_back(ReduceStream(factor));
  for (uint16_t flags : {0, 2, 4, 6}) streams.push_back(ImplodeStream(flags));
  streams.push_back(DeflateStream());
  return streams;
}

}  // namespace decode_test
