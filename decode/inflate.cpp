// Method 8, deflate (RFC 1951).
//
// Output window: the run's InflateWindow holds 32 KiB of history followed by room for
// kChunk new bytes. Decoding writes straight into it; when the room is used up the new bytes
// go to WriteOutput in whole 16000-byte blocks (each flushed straight from the window) and
// what is still needed slides to the front. A distance is checked against the bytes produced
// so far: one that reaches before the first byte of the member stops decoding (status
// kStatusBadData). Lookup tables are built once per block into storage kept for the member.
//
// Input: the bit reader is a 64-bit buffer. While the current input block has at least
// kFastInMargin bytes left and the window has kFastOutMargin bytes of room, the fast loop
// refills it with whole 8-byte words straight from InBuffer (at least 56 bits held after
// each refill, enough for one length/distance pair: 15 + 5 + 15 + 13 = 48 bits) and decodes
// with one table lookup per symbol. Near the end of a block or of the window, the careful
// path decodes one symbol at a time through LsbReader (FetchByte, next block, LastByte
// repeated past the end of the data).
//
// On any failure (bad stored length, bad dynamic header, a code table that does not build
// complete, block type 3, an invalid code, a distance too far back, data that ran out) the
// decoder returns at once: nothing more is handed to WriteOutput and OutBuffer is not flushed,
// so the member's file stays short and fails its CRC check.
#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "decode/bit_readers.h"
#include "decode/decode_table.h"
#include "decode/methods.h"
#include "toolkit/dialogs.h"

namespace decode {
namespace {

constexpr int kHistory = 32768;
constexpr int kChunk = 1 << 18;
constexpr int kMaxMatch = 258;
constexpr int kWindowAlloc = kHistory + kChunk;
// One fast iteration writes at most one match plus the overrun of the word copies, or three
// literals; it reads at most one 8-byte word.
constexpr int kCopyOverrun = 24;
constexpr int kFastOutMargin = kMaxMatch + kCopyOverrun;
constexpr int kFastInMargin = 8;

// Lookup widths: literal/length codes and distance codes (fixed and dynamic blocks alike),
// and the code-length code of a dynamic header.
constexpr int kLitLenWidth = 11;
constexpr int kDistWidth = 8;
constexpr int kCodeLenWidth = 7;

// Literal/length codes 257-285 (RFC 1951 3.2.5); 286 and 287 have no value.
constexpr uint16_t kLengthBase[31] = {3,  4,   5,   6,   7,   8,   9,   10, 11, 13, 15,
                                      17, 19,  23,  27,  31,  35,  43,  51, 59, 67, 83,
                                      99, 115, 131, 163, 195, 227, 258, 0,  0};
constexpr uint8_t kLengthExtra[31] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,        2,       2,
                                      3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, kNoValue, kNoValue};
// Distance codes 0-29; 30 and 31 have no value.
constexpr uint16_t kDistBase[32] = {
    1,   2,   3,   4,   5,    7,    9,    13,   17,   25,   33,   49,    65,    97,    129, 193,
    257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 0,   0};
constexpr uint8_t kDistExtra[32] = {0,  0,  0,  0,  1,  1,  2,  2,  3,        3,       4,
                                    4,  5,  5,  6,  6,  7,  7,  8,  8,        9,       9,
                                    10, 10, 11, 11, 12, 12, 13, 13, kNoValue, kNoValue};
// Order of the code-length code lengths in a dynamic header.
constexpr uint8_t kCodeLenOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                       11, 4,  12, 3, 13, 2, 14, 1, 15};

inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, p, 8);
  } else {
    v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  }
  return v;
}
inline uint64_t LowMask(int n) {
  return (uint64_t(1) << n) - 1;
}

#if defined(__x86_64__) || defined(__i386__)
#define DECODE_BMI2 __attribute__((target("bmi2")))
bool HasBmi2() {
  static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("bmi2"));
  return has;
}
#else
#define DECODE_BMI2
constexpr bool HasBmi2() {
  return false;
}
#endif

class Inflater {
 public:
  Inflater(TUnZipState& s, uint8_t* window)
      : s_(s), r_(s), win_(window), out_(window), flushed_(window), limit_(window + kWindowAlloc) {}

  int Run() {
    for (;;) {
      uint32_t final, type;
      if (!r_.Take(1, final) || !r_.Take(2, type)) return kStatusBadData;
      int status;
      switch (type) {
        case 0:
          status = Stored();
          break;
        case 1:
          status = Fixed();
          break;
        case 2:
          status = Dynamic();
          break;
        default:
          return kStatusBadBlockType;
      }
      if (status != kStatusOk) return status;
      if (final) break;
    }
    WriteOutput(s_, flushed_, out_ - flushed_);
    FlushOutput(s_);
    return kStatusOk;
  }

 private:
  TUnZipState& s_;
  LsbReader r_;
  uint8_t* const win_;
  uint8_t* out_;
  uint8_t* flushed_;      // first byte not yet handed to WriteOutput
  uint8_t* const limit_;  // end of the window's room
  DecodeTable lit_, dist_, codeLen_;
  DecodeTable fixedLit_, fixedDist_;
  bool fixedBuilt_ = false;

  // Hands out the new bytes in whole blocks of 16000 (straight from the window, no copy into
  // OutBuffer) and moves what must stay (the rest, and 32 KiB of history) to the front.
  void MakeRoom() {
    const auto ready = (out_ - flushed_) / kBlockSize * kBlockSize;
    WriteOutput(s_, flushed_, ready);
    flushed_ += ready;
    uint8_t* keep = std::min(flushed_, out_ - std::min<ptrdiff_t>(out_ - win_, kHistory));
    std::memmove(win_, keep, size_t(out_ - keep));
    flushed_ = win_ + (flushed_ - keep);
    out_ = win_ + (out_ - keep);
  }

  int Stored() {
    r_.Drop(r_.count & 7);
    uint32_t length, complement;
    if (!r_.Take(16, length) || !r_.Take(16, complement)) return kStatusBadData;
    if (length != (~complement & 0xFFFF)) return kStatusBadData;
    while (length > 0) {
      if (out_ == limit_) MakeRoom();
      if (r_.count >= 8) {
        *out_++ = uint8_t(r_.Peek(8));
        r_.Drop(8);
        --length;
      } else if (s_.InCount > 0) {
        const uint32_t n = std::min<uint32_t>({length, s_.InCount, uint32_t(limit_ - out_)});
        std::memcpy(out_, s_.InBuffer + s_.InPos, n);
        s_.LastByte = s_.InBuffer[s_.InPos + n - 1];
        s_.InPos += int32_t(n);
        s_.InCount = uint16_t(s_.InCount - n);
        s_.CompressedLeft -= n;
        out_ += n;
        length -= n;
      } else if (!r_.Ensure(8)) {
        return kStatusBadData;
      }
    }
    return kStatusOk;
  }

  int Fixed() {
    if (!fixedBuilt_) {
      uint8_t lengths[288 + 30];
      std::fill(lengths, lengths + 144, 8);
      std::fill(lengths + 144, lengths + 256, 9);
      std::fill(lengths + 256, lengths + 280, 7);
      std::fill(lengths + 280, lengths + 288, 8);
      std::fill(lengths + 288, lengths + 318, 5);
      int status =
          BuildDecodeTable(lengths, 288, 257, kLengthBase, kLengthExtra, kLitLenWidth, fixedLit_);
      if (status != kBuildComplete) return status;
      // 30 codes of 5 bits leave two patterns unused: accepted for the fixed code.
      status =
          BuildDecodeTable(lengths + 288, 30, 0, kDistBase, kDistExtra, kDistWidth, fixedDist_);
      if (status != kBuildComplete && status != kBuildIncomplete) return status;
      fixedBuilt_ = true;
    }
    return Codes(fixedLit_, fixedDist_);
  }

  int Dynamic() {
    uint32_t hlit, hdist, hclen;
    if (!r_.Take(5, hlit) || !r_.Take(5, hdist) || !r_.Take(4, hclen)) return kStatusBadData;
    hlit += 257;
    hdist += 1;
    hclen += 4;
    if (hlit > 286 || hdist > 30) return kStatusBadData;

    uint8_t codeLenLengths[19] = {};
    for (uint32_t i = 0; i < hclen; ++i) {
      uint32_t v;
      if (!r_.Take(3, v)) return kStatusBadData;
      codeLenLengths[kCodeLenOrder[i]] = uint8_t(v);
    }
    int status =
        BuildDecodeTable(codeLenLengths, 19, 19, nullptr, nullptr, kCodeLenWidth, codeLen_);
    if (status != kBuildComplete) return status;

    uint8_t lengths[286 + 30];
    const uint32_t total = hlit + hdist;
    uint32_t i = 0;
    while (i < total) {
      if (!r_.Ensure(kCodeLenWidth)) return kStatusBadData;
      const uint32_t e = codeLen_.Entries[r_.Peek(codeLen_.Width)];
      if (e & kEntryInvalid) return kStatusBadData;
      r_.Drop(EntryBits(e));
      const uint32_t sym = EntryValue(e);
      if (sym < 16) {
        lengths[i++] = uint8_t(sym);
        continue;
      }
      uint32_t repeat, value = 0;
      if (sym == 16) {
        if (i == 0 || !r_.Take(2, repeat)) return kStatusBadData;
        repeat += 3;
        value = lengths[i - 1];
      } else if (sym == 17) {
        if (!r_.Take(3, repeat)) return kStatusBadData;
        repeat += 3;
      } else {
        if (!r_.Take(7, repeat)) return kStatusBadData;
        repeat += 11;
      }
      if (i + repeat > total) return kStatusBadData;
      std::fill(lengths + i, lengths + i + repeat, uint8_t(value));
      i += repeat;
    }
    status =
        BuildDecodeTable(lengths, int(hlit), 257, kLengthBase, kLengthExtra, kLitLenWidth, lit_);
    if (status != kBuildComplete) return status;
    status =
        BuildDecodeTable(lengths + hlit, int(hdist), 0, kDistBase, kDistExtra, kDistWidth, dist_);
    if (status != kBuildComplete) return status;
    return Codes(lit_, dist_);
  }

  // Decodes the literal/length and distance codes of one block up to its end-of-block code.
  int Codes(const DecodeTable& lit, const DecodeTable& dist) {
    for (;;) {
      int status = HasBmi2() ? FastLoopBmi2(lit, dist) : FastLoop(lit, dist);
      if (status != kStatusMore) return status;
      status = CarefulStep(lit, dist);
      if (status != kStatusMore) return status;
    }
  }

  static constexpr int kStatusMore = -1;  // the block goes on

  // Copies a match of `length` bytes from `distance` back; the caller checked the distance
  // and that the window has room for the length plus kCopyOverrun bytes. Word copies may
  // write up to kCopyOverrun bytes past the match; later output overwrites them.
  static uint8_t* CopyMatch(uint8_t* out, uint32_t distance, uint32_t length) {
    const uint8_t* src = out - distance;
    uint8_t* const end = out + length;
    if (distance >= 8) {
      // Most matches are short: three words unconditionally, then the rest.
      std::memcpy(out, src, 8);
      std::memcpy(out + 8, src + 8, 8);
      std::memcpy(out + 16, src + 16, 8);
      if (length > 24) {
        out += 24;
        src += 24;
        do {
          std::memcpy(out, src, 8);
          out += 8;
          src += 8;
        } while (out < end);
      }
    } else if (distance == 1) {
      const uint64_t v = 0x0101010101010101ull * *src;
      do {
        std::memcpy(out, &v, 8);
        out += 8;
      } while (out < end);
    } else {
      do *out++ = *src++;
      while (out < end);
    }
    return end;
  }

  // The bit count of the fast loop lives in the low byte of `bc`; the bytes above it may
  // hold garbage, because a whole entry is subtracted (its low byte is the code's bit count,
  // see decode_table.h) and only the low byte is ever read.
  static int Bits(uint32_t bc) { return int(bc & 0xFF); }

  // The fast loop's body, compiled twice: for any processor, and for processors with the
  // BMI2 shifts (shrx, bzhi), which shorten every step of the bit buffer.
  __attribute__((always_inline)) inline int FastLoopBody(const DecodeTable& lit,
                                                         const DecodeTable& dist) {
    const uint8_t* in = s_.InBuffer + s_.InPos;
    const uint8_t* const inStart = in;
    const uint8_t* const inEnd = in + s_.InCount;
    if (inEnd - in < kFastInMargin || limit_ - out_ < kFastOutMargin) return kStatusMore;

    const uint32_t* const lt = lit.Entries.get();
    const uint32_t* const dt = dist.Entries.get();
    const uint64_t litMask = LowMask(lit.Width);
    const uint64_t distMask = LowMask(dist.Width);
    const int litWidth = lit.Width;
    const int distWidth = dist.Width;
    uint64_t bb = r_.bits;
    uint32_t bc = uint32_t(r_.count);
    uint8_t* out = out_;
    // Locals, so that the byte stores through `out` do not force them to be read again.
    const uint8_t* const inLimit = inEnd - kFastInMargin;
    uint8_t* const outLimit = limit_ - kFastOutMargin;
    const uint8_t* const win = win_;
    int status = kStatusMore;

    // Refill: whole bytes up to at least 56 bits. The bits above the count then hold the next
    // input bytes, so after consuming at most 48 bits at least 16 valid bits remain in bb:
    // the entry of the next literal/length code is looked up right away, ahead of the refill.
    auto refill = [&] {
      bb |= Load64(in) << (bc & 63);
      in += (~bc >> 3) & 7;  // (63 - count) / 8 whole bytes
      bc |= 56;
    };
    // Consumes the code bits of entry e (its low byte).
    auto consume = [&](uint32_t e) {
      bb >>= (e & 63);
      bc -= e;
    };
    refill();
    uint32_t e = lt[bb & litMask];
    while (in <= inLimit && out <= outLimit) {
      refill();
      if (int32_t(e) < 0) {
        // Up to three literals (3 x 15 bits) before the next refill.
        consume(e);
        *out++ = uint8_t(e >> 16);
        e = lt[bb & litMask];
        if (int32_t(e) < 0) {
          consume(e);
          *out++ = uint8_t(e >> 16);
          e = lt[bb & litMask];
          if (int32_t(e) < 0) {
            consume(e);
            *out++ = uint8_t(e >> 16);
            e = lt[bb & litMask];
          }
        }
        continue;
      }
      if (e & kEntryLink) {
        consume(uint32_t(litWidth));
        e = lt[EntryValue(e) + (bb & LowMask(EntryExtra(e)))];
        if (int32_t(e) < 0) {
          consume(e);
          *out++ = uint8_t(e >> 16);
          e = lt[bb & litMask];
          continue;
        }
      }
      if (e & (kEntryEnd | kEntryInvalid)) {
        if (e & kEntryEnd) {
          consume(e);
          status = kStatusOk;
        } else {
          status = kStatusBadData;
        }
        break;
      }
      // A length (at most 15 + 5 bits), then a distance (at most 15 + 13 bits).
      consume(e);
      uint32_t extra = uint32_t(EntryExtra(e));
      const uint32_t length = EntryValue(e) + uint32_t(bb & LowMask(int(extra)));
      consume(extra);

      e = dt[bb & distMask];
      if (e & kEntryLink) {
        consume(uint32_t(distWidth));
        e = dt[EntryValue(e) + (bb & LowMask(EntryExtra(e)))];
      }
      if (e & kEntryInvalid) {
        status = kStatusBadData;
        break;
      }
      consume(e);
      extra = uint32_t(EntryExtra(e));
      const uint32_t distance = EntryValue(e) + uint32_t(bb & LowMask(int(extra)));
      consume(extra);
      e = lt[bb & litMask];
      if (distance > uint32_t(out - win)) {
        status = kStatusBadData;
        break;
      }
      out = CopyMatch(out, distance, length);
    }

    // Give back the whole bytes of this block read ahead of need, so the block position stays
    // exact (bits the careful reader appended before stay in the buffer).
    int count = Bits(bc);
    const int unused = std::min<int>(count >> 3, int(in - inStart));
    in -= unused;
    count -= unused * 8;
    const auto consumed = int32_t(in - inStart);
    if (consumed > 0) s_.LastByte = in[-1];
    s_.InPos += consumed;
    s_.InCount = uint16_t(s_.InCount - consumed);
    s_.CompressedLeft -= consumed;
    r_.bits = bb & LowMask(count);
    r_.count = count;
    out_ = out;
    return status;
  }

  int FastLoop(const DecodeTable& lit, const DecodeTable& dist) { return FastLoopBody(lit, dist); }
  DECODE_BMI2 int FastLoopBmi2(const DecodeTable& lit, const DecodeTable& dist) {
    return FastLoopBody(lit, dist);
  }

  // One symbol through the careful reader; makes room in the window first when needed.
  int CarefulStep(const DecodeTable& lit, const DecodeTable& dist) {
    if (limit_ - out_ < kFastOutMargin) MakeRoom();
    uint32_t e;
    if (!Lookup(lit, e)) return kStatusBadData;
    if (e & kEntryPlain) {
      *out_++ = uint8_t(EntryValue(e));
      return kStatusMore;
    }
    if (e & kEntryEnd) return kStatusOk;
    uint32_t bits;
    if (!r_.Take(EntryExtra(e), bits)) return kStatusBadData;
    const uint32_t length = EntryValue(e) + bits;
    if (!Lookup(dist, e) || !r_.Take(EntryExtra(e), bits)) return kStatusBadData;
    const uint32_t distance = EntryValue(e) + bits;
    if (distance > uint32_t(out_ - win_)) return kStatusBadData;
    out_ = CopyMatch(out_, distance, length);
    return kStatusMore;
  }

  // Reads one code of `t` (false: invalid code, or the data ran out).
  bool Lookup(const DecodeTable& t, uint32_t& e) {
    if (!r_.Ensure(15)) return false;
    e = t.Entries[r_.Peek(t.Width)];
    if (e & kEntryLink) {
      r_.Drop(t.Width);
      e = t.Entries[EntryValue(e) + r_.Peek(EntryExtra(e))];
    }
    if (e & kEntryInvalid) return false;
    r_.Drop(EntryBits(e));
    return true;
  }
};

}  // namespace

int DecodeDeflated(TUnZipState& s) {
  if (!s.InflateWindow) {
    s.InflateWindow.reset(new (std::nothrow) uint8_t[kWindowAlloc]);
    if (!s.InflateWindow) {
      toolkit::MessageBox("*** inflate out of memory ***", "Error", toolkit::PlainButtons::OK);
      return kStatusNoMemory;
    }
  }
  Inflater inflater(s, s.InflateWindow.get());
  return inflater.Run();
}

}  // namespace decode
