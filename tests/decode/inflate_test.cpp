// Deflate streams built bit by bit (RFC 1951): the end-of-input rule, every failure the
// decoder detects (each stops it without writing anything more, so the member fails its CRC
// check), distances that reach before the first byte, and data that runs out.
#include <gtest/gtest.h>

#include "tests/decode/member_fixture.h"

namespace decode_test {
namespace {

MemberResult Inflate(const Bytes& stream, int64_t uncompressedSize) {
  return RunMember({8, 0, stream, uncompressedSize, ""});
}

// BFINAL and BTYPE of a block header.
void Header(BitWriter& w, bool final, int type) {
  w.Bits(final ? 1 : 0, 1);   // BFINAL
  w.Bits(uint32_t(type), 2);  // BTYPE: 0 stored, 1 fixed, 2 dynamic, 3 reserved
}

void StoredBlock(BitWriter& w, bool final, const Bytes& data) {
  Header(w, final, 0);
  w.Align();
  w.Bits(uint32_t(data.size()), 16);            // LEN
  w.Bits(uint32_t(~data.size()) & 0xFFFF, 16);  // NLEN
  for (uint8_t b : data) w.Bits(b, 8);
}

TEST(Inflate, FixedAndStoredBlocksWithOverlappingMatches) {
  BitWriter w;
  StoredBlock(w, false, FromString("stored "));
  Header(w, true, 1);
  for (char c : std::string("abc")) FixedLiteral(w, c);
  FixedLiteral(w, 265);     // length 11 + 1 extra bit
  w.Bits(1, 1);             //   extra: 1 -> length 12
  FixedDistanceCode(w, 2);  // distance 3, no extra bits
  FixedLiteral(w, 'x');
  FixedLiteral(w, 264);     // length 10
  FixedDistanceCode(w, 0);  // distance 1: a run of 'x'
  FixedLiteral(w, 256);     // end of block
  const std::string expected = "stored abc" + std::string("abcabcabcabc") + std::string(11, 'x');
  const MemberResult r = Inflate(w.Finish(), int64_t(expected.size()));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(std::string(r.output.begin(), r.output.end()), expected);
  EXPECT_EQ(r.crc, Crc32(FromString(expected)));
}

TEST(Inflate, StreamWhoseLastCodeEndsInTheFinalByteDecodesCompletely) {
  // 3 header bits + six 9-bit literals + the 7-bit end code = 64 bits: exactly 8 bytes, so
  // every lookup near the end asks for bits beyond the data.
  BitWriter w;
  Header(w, true, 1);
  const std::string text = "\xA0\xA1\xA2\xA3\xA4\xA5";
  for (char c : text) FixedLiteral(w, uint8_t(c));
  FixedLiteral(w, 256);
  const Bytes stream = w.Finish();
  ASSERT_EQ(stream.size(), 8u);
  const MemberResult r = Inflate(stream, 6);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, FromString(text));
}

// Each row: a stream the decoder must refuse, with the status it reports. Every stream first
// produces some output in an earlier block, which must not reach the file either.
struct BadStream {
  const char* name;
  int status;
  void (*write)(BitWriter&);
};

const BadStream kBadStreams[] = {
    {"stored length and complement disagree", 1,
     [](BitWriter& w) {
       Header(w, true, 0);
       w.Align().Bits(5, 16).Bits(0xFFFA ^ 1, 16);  // LEN 5, NLEN not its complement
     }},
    {"block type 3", 2, [](BitWriter& w) { Header(w, true, 3); }},
    {"287 literal/length codes declared", 1,
     [](BitWriter& w) {
       Header(w, true, 2);
       w.Bits(30, 5);  // HLIT: 287 codes
       w.Bits(0, 5);   // HDIST: 1 code
       w.Bits(0, 4);   // HCLEN: 4 code-length codes
     }},
    {"31 distance codes declared", 1,
     [](BitWriter& w) {
       Header(w, true, 2);
       w.Bits(0, 5).Bits(30, 5).Bits(0, 4);  // HLIT 257, HDIST 31, HCLEN 4
     }},
    {"code-length code incomplete", 1,
     [](BitWriter& w) {
       Header(w, true, 2);
       w.Bits(0, 5).Bits(0, 5).Bits(0, 4);             // HLIT 257, HDIST 1, HCLEN 4 (16, 17, 18, 0)
       w.Bits(0, 3).Bits(0, 3).Bits(2, 3).Bits(0, 3);  // only code 18, 2 bits long
     }},
    {"code-length code over-subscribed", 2,
     [](BitWriter& w) {
       Header(w, true, 2);
       w.Bits(0, 5).Bits(0, 5).Bits(0, 4);
       w.Bits(1, 3).Bits(1, 3).Bits(1, 3).Bits(0, 3);  // three codes of 1 bit
     }},
    {"repeat runs past the declared lengths", 1,
     [](BitWriter& w) {
       Header(w, true, 2);
       w.Bits(0, 5).Bits(0, 5).Bits(0, 4);             // 257 + 1 = 258 lengths
       w.Bits(0, 3).Bits(0, 3).Bits(1, 3).Bits(1, 3);  // codes 0 and 18, 1 bit each
       w.Code(1, 1).Bits(127, 7);                      // 18: 138 zeros
       w.Code(1, 1).Bits(127, 7);                      // 18: 138 more: 276 > 258
     }},
    {"repeat of the previous length with none before it", 1,
     [](BitWriter& w) {
       Header(w, true, 2);
       w.Bits(0, 5).Bits(0, 5).Bits(0, 4);
       w.Bits(1, 3).Bits(0, 3).Bits(0, 3).Bits(1, 3);  // codes 0 and 16, 1 bit each
       w.Code(1, 1).Bits(0, 2);                        // 16 as the first instruction
     }},
    {"literal/length code 286", 1,
     [](BitWriter& w) {
       Header(w, true, 1);
       FixedLiteral(w, 286);
     }},
    {"distance code 30", 1,
     [](BitWriter& w) {
       Header(w, true, 1);
       FixedLiteral(w, 'a');
       FixedLiteral(w, 257);  // length 3
       FixedDistanceCode(w, 30);
     }},
    {"distance reaching before the first byte", 1,
     [](BitWriter& w) {
       Header(w, true, 1);
       FixedLiteral(w, 257);     // length 3 ...
       FixedDistanceCode(w, 3);  // ... at distance 4, but only 3 bytes were produced
     }},
    {"data runs out inside a block", 1,
     [](BitWriter& w) {
       Header(w, false, 1);  // a block that never ends: literals until the data is gone
       for (int i = 0; i < 20; ++i) FixedLiteral(w, 'z');
     }},
};

TEST(Inflate, RefusedStreamsStopWithoutWritingAnything) {
  for (const BadStream& c : kBadStreams) {
    SCOPED_TRACE(c.name);
    BitWriter w;
    StoredBlock(w, false, FromString("abc"));  // output that must not be written
    c.write(w);
    const MemberResult r = Inflate(w.Finish(), 1 << 30);
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(r.output.empty());
    EXPECT_TRUE(r.flushes.empty());
    EXPECT_FALSE(r.biggerThanUncompressed);
  }
}

TEST(Inflate, DistanceReachingBeforeTheFirstByteStopsInTheFastLoopToo) {
  // Enough literals that the fast loop runs, then a match 40000 back after 30000 bytes.
  BitWriter w;
  Header(w, true, 1);
  for (int i = 0; i < 30000; ++i) FixedLiteral(w, 'a' + i % 7);
  FixedLiteral(w, 285);      // length 258
  FixedDistanceCode(w, 29);  // 24577 + 13 extra bits
  w.Bits(8191, 13);          // distance 32768
  for (int i = 0; i < 100; ++i) FixedLiteral(w, 'q');
  FixedLiteral(w, 256);
  const MemberResult r = Inflate(w.Finish(), 1 << 30);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.output.empty());
}

TEST(Inflate, OutputBeyondTheRecordedSizeIsNeverWritten) {
  // 40000 bytes of output for a member that says 20000: the first block of 16000 goes out,
  // the second would pass the size and raises before anything of it is written.
  BitWriter w;
  StoredBlock(w, false, Bytes(30000, 'x'));
  StoredBlock(w, true, Bytes(10000, 'y'));
  const MemberResult r = Inflate(w.Finish(), 20000);
  EXPECT_TRUE(r.biggerThanUncompressed);
  EXPECT_EQ(r.output, Bytes(16000, 'x'));
  EXPECT_EQ(r.flushes, std::vector<int32_t>{16000});
}

TEST(Inflate, LongStreamsAcrossInputBlocksAndWindowSlides) {
  // Two megabytes through fixed blocks of literals and matches: many input blocks, many
  // slides of the output window, matches reaching back across the slide.
  BitWriter w;
  std::string expected;
  uint32_t seed = 7;
  for (int block = 0; block < 40; ++block) {
    Header(w, block == 39, 1);
    for (int i = 0; i < 2000; ++i) {
      seed = seed * 1103515245u + 12345u;
      if (expected.size() < 40000 || (seed >> 16) % 3 == 0) {
        const char c = char('a' + (seed >> 20) % 26);
        FixedLiteral(w, uint8_t(c));
        expected += c;
      } else {
        FixedLiteral(w, 285);      // length 258
        FixedDistanceCode(w, 29);  // distance 24577 + extra
        const uint32_t extra = (seed >> 8) & 8191;
        w.Bits(extra, 13);
        const size_t distance = 24577 + extra;
        for (int k = 0; k < 258; ++k) expected += expected[expected.size() - distance];
      }
    }
    FixedLiteral(w, 256);
  }
  const MemberResult r = Inflate(w.Finish(), int64_t(expected.size()));
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.output.size(), expected.size());
  EXPECT_TRUE(std::equal(r.output.begin(), r.output.end(), expected.begin()));
}

}  // namespace
}  // namespace decode_test
