// Hand-built streams of shrink, reduce and implode, and one table over every method: the
// edge cases of each format that matter, and the streams the formats do not describe
// (shrink's code width beyond 13 bits, chains through free codes, cycles), which must stop
// the member without reading or writing outside the tables.
#include <gtest/gtest.h>

#include <random>

#include "decode/decode_table.h"
#include "tests/decode/boxes.h"
#include "tests/decode/member_fixture.h"
#include "tests/decode/method_streams.h"

namespace decode_test {
namespace {

std::string Text(const Bytes& b) {
  return std::string(b.begin(), b.end());
}

// ---- shrink ----

TEST(Shrink, Streams) {
  const struct {
    const char* name;
    void (*write)(ShrinkWriter&);
    int64_t size;
    std::string expected;
    int status;
  } cases[] = {
      {"codes defined as they come, and the code just about to be defined",
       [](ShrinkWriter& s) { s.Code('a').Code('b').Code(257).Code(259); }, 7,
       "ababab"
       "a",
       0},
      {"ends when the data is used up, before the recorded size",
       [](ShrinkWriter& s) { s.Code('x').Code('y'); }, 100, "xy", 0},
      {"wider codes", [](ShrinkWriter& s) { s.Code('a').Wider().Code('b').Code(257); }, 4, "abab",
       0},
      {"partial clear frees the leaves; the lowest free code is defined next",
       [](ShrinkWriter& s) {
         s.Code('a').Code('b').Code('c');  // 257 = ab, 258 = bc
         s.PartialClear();                 // both are leaves: free again
         s.Code('d').Code(257);            // 257 = cd
       },
       6, "abcdcd", 0},
      {"code width beyond 13 bits stops the member",
       [](ShrinkWriter& s) { s.Code('a').Wider().Wider().Wider().Wider().Code(256).Code(1); }, 10,
       "a", 1},
      {"chain through a code never defined stops the member",
       [](ShrinkWriter& s) { s.Code(300).Code(257); },  // 257 = (300, ...): 300 is free
       10, ",", 1},
      {"prefix cycle longer than the stack stops the member",
       [](ShrinkWriter& s) {
         s.Code('a').Code(257);  // 257 = aa (not defined yet when read)
         s.PartialClear();       // 257 is a leaf: free, and the next free code
         s.Code('b');            // 257 = (257, 'b'): its own prefix
         s.Code(257);
       },
       100, "aaab", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ShrinkWriter s;
    c.write(s);
    const MemberResult r = RunMember({1, 0, s.w.Finish(), c.size, ""});
    EXPECT_EQ(Text(r.output), c.expected);
    EXPECT_EQ(r.status, c.status);
  }
}

TEST(Shrink, FullTableDecodesOnWithoutNewCodesUntilAPartialClear) {
  ShrinkWriter s;
  s.Code('a').Wider().Wider().Wider().Wider();  // 13-bit codes
  std::string expected = "a";
  for (int i = 0; i < 8192 - 257; ++i) {  // each code defines one of 257..8191
    s.Code('b');
    expected += 'b';
  }
  s.Code(8191);  // the last one defined: "bb"
  expected += "bb";
  s.Code('c').Code('c');  // no room: nothing defined
  expected += "cc";
  s.PartialClear();       // every code is a leaf: all free, 257 next
  s.Code('d').Code(257);  // 257 = (c, d)
  expected += "dcd";
  const MemberResult r = RunMember({1, 0, s.w.Finish(), int64_t(expected.size()), ""});
  EXPECT_EQ(Text(r.output), expected);
  EXPECT_EQ(r.status, 0);
}

// The old way of shrink, as the application note describes it, as a reference: a partial
// clear looks at every code of the table, the next free code is searched for code by code.
// It takes one code at a time, so that a test can also ask it which codes decode.
struct ShrinkReference {
  int16_t prefix[8193];
  uint8_t suffix[8193];
  std::string out;
  int width = 9, freeEnt = 257;
  uint32_t oldCode = 0;
  uint8_t fin = 0;

  explicit ShrinkReference(uint8_t first) : oldCode(first), fin(first) {
    for (int c = 0; c < 256; ++c) prefix[c] = 0, suffix[c] = uint8_t(c);
    for (int c = 256; c <= 8192; ++c) prefix[c] = -1;
    out += char(first);
  }
  void Control(uint32_t control) {
    if (control == 1) ++width;
    if (control != 2) return;
    bool isPrefix[8192] = {};
    for (int c = 257; c < 8192; ++c)
      if (prefix[c] >= 257) isPrefix[prefix[c]] = true;
    for (int c = 257; c < 8192; ++c)
      if (!isPrefix[c]) prefix[c] = -1;
    for (freeEnt = 257; freeEnt < 8192 && prefix[freeEnt] != -1;) ++freeEnt;
  }
  // Whether `code` stands for a string (its prefix chain reaches a byte through defined
  // codes, within the 8,192-byte stack).
  bool Decodes(uint32_t code) const {
    int length = 1;
    uint32_t c = code;
    if (prefix[c] == -1) ++length, c = oldCode;
    while (c >= 256 && prefix[c] != -1 && length < 8192) ++length, c = uint32_t(prefix[c]);
    return c < 256;
  }
  void Code(uint32_t code) {
    std::string text;
    uint32_t c = code;
    if (prefix[c] == -1) text += char(fin), c = oldCode;
    while (c >= 256) text += char(suffix[c]), c = uint32_t(prefix[c]);
    fin = uint8_t(c);
    text += char(fin);
    out.append(text.rbegin(), text.rend());
    if (freeEnt < 8192) {
      prefix[freeEnt] = int16_t(oldCode), suffix[freeEnt] = fin;
      do ++freeEnt;
      while (freeEnt < 8192 && prefix[freeEnt] != -1);
    }
    oldCode = code;
  }
};

// Partial clears cost in proportion to the codes they free, yet free the same codes as the
// application note's way: random streams of bytes, defined codes, the code about to be
// defined, clears and wider codes, some long enough to fill the table between clears,
// decode to the same bytes.
TEST(Shrink, PartialClearsFreeTheSameCodesAsAScanOfTheTable) {
  std::mt19937 random(1313);
  int64_t clears = 0;
  for (int round = 0; round < 48; ++round) {
    SCOPED_TRACE(round);
    // One round in four fills the table before it clears it, one code in a hundred then.
    const bool fill = round % 4 == 0;
    const uint32_t clearPerMille = fill ? 10 : 5 + random() % 100;
    ShrinkWriter s;
    ShrinkReference reference{static_cast<uint8_t>(random())};
    s.Code(uint8_t(reference.out[0]));
    int full = 0;
    for (int i = 0; i < (fill ? 16000 : 6000) && reference.out.size() < (1u << 21); ++i) {
      full += reference.freeEnt == 8192;
      const uint32_t roll = random() % 1000;
      if (roll < clearPerMille && (!fill || reference.freeEnt == 8192)) {
        s.PartialClear();
        reference.Control(2);
        ++clears;
      } else if (roll < clearPerMille + 3 && s.width < 13) {
        s.Wider();
        reference.Control(1);
      } else {
        uint32_t code = random() % 256;
        if (roll > 400 && roll < 980) {  // a code above 256 that stands for a string
          for (int tries = 0; tries < 8; ++tries) {
            const uint32_t c = 257 + random() % ((1u << s.width) - 257);
            if (reference.Decodes(c)) {
              code = c;
              break;
            }
          }
        } else if (roll >= 980 && reference.freeEnt < (1 << s.width) &&
                   reference.Decodes(uint32_t(reference.freeEnt))) {
          code = uint32_t(reference.freeEnt);  // the code about to be defined
        }
        s.Code(code);
        reference.Code(code);
      }
    }
    const MemberResult r = RunMember({1, 0, s.w.Finish(), int64_t(reference.out.size()), ""});
    ASSERT_EQ(r.status, 0);
    ASSERT_TRUE(Text(r.output) == reference.out)
        << r.output.size() << " of " << reference.out.size();
    if (fill) {
      EXPECT_GT(full, 50);  // the table was full, then cleared
    }
  }
  EXPECT_GT(clears, 500);
}

// ---- reduce ----

TEST(Reduce, Streams) {
  const struct {
    const char* name;
    int factor;
    std::vector<uint8_t> bytes;  // the byte sequence fed to the expansion (plain bits)
    Bytes expected;
  } cases[] = {
      {"literals and the escaped escape", 1, {'h', 'i', 144, 0, '!'}, {'h', 'i', 144, '!'}},
      // 144 V C, factor 4: length (V & 0x0F) + 3 = 6, distance (V >> 4) * 256 + C + 1 = 4.
      {"match", 4, {'a', 'b', 'c', 'd', 144, 0x03, 3}, FromString("abcdabcdab")},
      // Full length mask (0x0F for factor 4): one more length byte: 15 + 2 + 3 = 20.
      {"long match", 4, {'a', 144, 0x0F, 2, 0}, Bytes(21, 'a')},
      // Distance 10 before anything was written: zeros.
      {"match reaching before the first byte",
       1,
       {144, 0x05, 9, 'x'},
       {0, 0, 0, 0, 0, 0, 0, 0, 'x'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReduceWriter rw;
    rw.Sets();
    uint8_t previous = 0;
    for (uint8_t b : c.bytes) {
      rw.Plain(previous, b);
      previous = b;
    }
    const MemberResult r =
        RunMember({uint16_t(c.factor + 1), 0, rw.w.Finish(), int64_t(c.expected.size()), ""});
    EXPECT_EQ(r.output, c.expected);
  }
}

TEST(Reduce, FollowerSetsAndTheOutputLimit) {
  ReduceWriter rw;
  rw.sets[0] = {'h', 'i', 'j'};  // 3 followers: 2-bit index
  rw.sets['i'] = {'!'};          // 1 follower: 1-bit index
  rw.Sets();
  rw.w.Bits(0, 1).Bits(1, 2);  // after 0: follower 1 = 'i'
  rw.w.Bits(0, 1).Bits(0, 1);  // after 'i': follower 0 = '!'
  rw.w.Bits(0xAA, 8);          // after '!': empty set, 8 plain bits
  rw.w.Bits(0, 1).Bits(3, 2);  // after 0xAA ... empty set: these bits are plain too
  const MemberResult r = RunMember({2, 0, rw.w.Finish(), 3, ""});
  EXPECT_EQ(r.output, (Bytes{'i', '!', 0xAA}));  // stops at the recorded size
}

// A damaged record may claim far more output than the data holds: a reduce stream that has
// used every bit of its data stops instead of filling the claimed size with invented zeros.
TEST(Reduce, StopsSoonAfterItsDataEnds) {
  ReduceWriter rw;
  rw.Sets();
  rw.Plain(0, 'o');
  rw.Plain('o', 'k');
  const MemberResult r = RunMember({5, 0, rw.w.Finish(), 1000000, ""});
  EXPECT_NE(r.status, 0);
  ASSERT_GE(r.output.size(), 2u);
  EXPECT_LT(r.output.size(), 64u);
  EXPECT_EQ(r.output[0], 'o');
  EXPECT_EQ(r.output[1], 'k');
}

// ---- implode ----

TEST(Implode, TreeCountDictionaryAndMinimumMatchFollowTheFlags) {
  for (uint16_t flags : {0, 2, 4, 6}) {
    SCOPED_TRACE(flags);
    const int minMatch = (flags & 4) ? 3 : 2;
    ImplodeWriter iw(flags);
    std::string expected;
    for (char c : std::string("abcdefgh")) {
      iw.Literal(uint8_t(c));
      expected += c;
    }
    iw.Match(8, 2);  // back 8, length 2 + minimum
    expected += expected.substr(0, size_t(2 + minMatch));
    iw.Match(3, 63, 5);  // length 63 + 5 + minimum, overlapping
    for (int i = 0; i < 63 + 5 + minMatch; ++i) expected += expected[expected.size() - 3];
    // Distance 200 splits into low and high bits differently per dictionary; it reaches
    // before the first byte, so it yields zeros.
    iw.Match(200, 1);
    expected += std::string(size_t(1 + minMatch), '\0');
    iw.Literal('z');
    expected += 'z';
    const MemberResult r = RunMember({6, flags, iw.w.Finish(), int64_t(expected.size()), ""});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(Text(r.output), expected);
  }
}

TEST(Implode, BadTreeDescriptionsStop) {
  const struct {
    const char* name;
    Bytes description;  // of the length tree (two-tree member)
    int status;
  } cases[] = {
      {"lengths pass 64", {4, 0xF5, 0xF5, 0xF5, 0xF5, 0x05}, 4},
      {"lengths short of 64", {2, 0xF5, 0xF5, 0xF5}, 4},
      {"tree over-subscribed", {3, 0xF0, 0xF5, 0xF5, 0xF5}, 2},  // 16 codes of 1 bit
      {"tree incomplete", {3, 0xF7, 0xF7, 0xF7, 0xF7}, 1},       // 64 codes of 8 bits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes stream = c.description;
    stream.insert(stream.end(), {3, 0xF5, 0xF5, 0xF5, 0xF5, 0xFF, 0xFF});
    const MemberResult r = RunMember({6, 0, stream, 10, ""});
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(r.output.empty());
  }
}

// ---- all methods ----

// Every method's whole stream (method_streams.h), plain and encrypted: its content, its
// CRC-32 and one flushed block.
TEST(Methods, EveryMethodPlainAndEncrypted) {
  for (const MethodStream& m : WholeMethodStreams()) {
    for (bool encrypted : {false, true}) {
      SCOPED_TRACE(m.name + (encrypted ? " encrypted" : ""));
      const Bytes data = encrypted ? Encrypt("pw", m.data, 0x77) : m.data;
      const MemberResult r = RunMember({m.method, uint16_t(m.flags | uint16_t(encrypted)), data,
                                        int64_t(m.content.size()), "pw"});
      EXPECT_EQ(r.status, 0);
      EXPECT_TRUE(r.output == m.content) << Text(r.output).substr(0, 200);
      EXPECT_EQ(r.crc, Crc32(m.content));
      EXPECT_EQ(r.flushes, std::vector<int32_t>{int32_t(m.content.size())});
      if (encrypted) {
        EXPECT_EQ(r.checkByte, 0x77);
      }
    }
  }
}

// ---- code tables ----

TEST(DecodeTable, BuildResults) {
  const struct {
    const char* name;
    std::vector<uint8_t> lengths;
    int result;
  } cases[] = {
      {"complete", {1, 2, 3, 3}, decode::kBuildComplete},
      {"one code of one bit counts as complete", {0, 1, 0}, decode::kBuildComplete},
      {"no codes at all", {0, 0, 0}, decode::kBuildComplete},
      {"incomplete", {2, 2, 2}, decode::kBuildIncomplete},
      {"over-subscribed", {1, 1, 1}, decode::kBuildBad},
      {"length above 16", {1, 17}, decode::kBuildBad},
      {"codes longer than the lookup width",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 16},
       decode::kBuildComplete},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    decode::DecodeTable t;
    const int n = int(c.lengths.size());
    EXPECT_EQ(decode::BuildDecodeTable(c.lengths.data(), n, n, nullptr, nullptr, 7, t), c.result);
    if (c.result == decode::kBuildComplete && n > 3) {
      // Every symbol is found under its canonical code (read from the top bit).
      uint32_t code = 0;
      int previous = 0;
      for (int sym = 0; sym < n; ++sym) {
        code <<= (c.lengths[size_t(sym)] - previous);
        previous = c.lengths[size_t(sym)];
        uint32_t bits = 0;
        for (int i = 0; i < previous; ++i) bits |= ((code >> (previous - 1 - i)) & 1u) << i;
        uint32_t e = t.Entries[bits & ((1u << t.Width) - 1)];
        if (e & decode::kEntryLink)
          e = t.Entries[decode::EntryValue(e) +
                        ((bits >> t.Width) & ((1u << decode::EntryExtra(e)) - 1))];
        EXPECT_EQ(decode::EntryValue(e), uint32_t(sym));
        EXPECT_TRUE(e & decode::kEntryPlain);
        ++code;
      }
    }
  }
}

TEST(DecodeTable, ExhaustedMemoryShowsTheBoxAndReportsIt) {
  decode::SetTableAllocator([](uint32_t) -> uint32_t* { return nullptr; });
  ResetBoxes();
  ExpectPlainBox("Error", "*** inflate out of memory ***");
  const MethodStream deflate = WholeMethodStreams().back();
  ASSERT_EQ(deflate.method, 8);
  const MemberResult r = RunMember({8, 0, deflate.data, int64_t(deflate.content.size()), ""});
  decode::SetTableAllocator(nullptr);
  EXPECT_EQ(r.status, decode::kBuildNoMemory);
  EXPECT_TRUE(r.output.empty());
  EXPECT_EQ(BoxProblems(), std::vector<std::string>{});
}

}  // namespace
}  // namespace decode_test
