// The multi-byte CRC-32 update. On x86 processors with carry-less multiplication the bulk
// is folded 64 bytes at a time (Intel's "Fast CRC Computation for Generic Polynomials Using
// PCLMULQDQ Instruction", bit-reflected form); elsewhere, and for the head and tail, the
// sliced table does eight bytes per step.
#include "decode/crc32.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define DECODE_CRC_CLMUL 1
#endif

namespace decode {
namespace {

uint32_t CrcSliced(uint32_t crc, const uint8_t* data, size_t count) {
  const auto& t = kCrcTable;
  while (count >= 8) {
    // Little-endian assembly keeps the result independent of the host's byte order.
    const uint32_t lo = crc ^ (uint32_t(data[0]) | uint32_t(data[1]) << 8 |
                               uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24);
    const uint32_t hi = uint32_t(data[4]) | uint32_t(data[5]) << 8 | uint32_t(data[6]) << 16 |
                        uint32_t(data[7]) << 24;
    crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
          t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
    data += 8;
    count -= 8;
  }
  while (count--) crc = CrcStep(crc, *data++);
  return crc;
}

#ifdef DECODE_CRC_CLMUL
// Folding constants of the reflected polynomial: x^(k) mod P(x) for the fold distances of
// 4 x 128 bits (k1, k2), 128 bits (k3, k4), the 64-to-32-bit step (k5), and the Barrett
// reduction (P' and mu).
alignas(16) constexpr uint64_t kFold4[2] = {0x0154442bd4, 0x01c6e41596};
alignas(16) constexpr uint64_t kFold1[2] = {0x01751997d0, 0x00ccaa009e};
alignas(16) constexpr uint64_t kFold64[2] = {0x0163cd6124, 0};
alignas(16) constexpr uint64_t kBarrett[2] = {0x01db710641, 0x01f7011641};

#define DECODE_CLMUL __attribute__((target("pclmul,sse4.1")))

DECODE_CLMUL inline __m128i Load(const uint8_t* q) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
}

// x times both halves of k, plus the next 128 bits of data.
DECODE_CLMUL inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
  const __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
  const __m128i hi = _mm_clmulepi64_si128(x, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(lo, hi), next);
}

// `count` is a multiple of 16 and at least 64.
DECODE_CLMUL uint32_t CrcFolded(uint32_t crc, const uint8_t* p, size_t count) {
  __m128i x1 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(int(crc)));
  __m128i x2 = Load(p + 16), x3 = Load(p + 32), x4 = Load(p + 48);
  __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold4));
  p += 64;
  count -= 64;
  while (count >= 64) {
    x1 = Fold(x1, k, Load(p));
    x2 = Fold(x2, k, Load(p + 16));
    x3 = Fold(x3, k, Load(p + 32));
    x4 = Fold(x4, k, Load(p + 48));
    p += 64;
    count -= 64;
  }
  k = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold1));
  x1 = Fold(x1, k, x2);
  x1 = Fold(x1, k, x3);
  x1 = Fold(x1, k, x4);
  while (count >= 16) {
    x1 = Fold(x1, k, Load(p));
    p += 16;
    count -= 16;
  }
  // 128 bits to 64.
  const __m128i mask32 = _mm_setr_epi32(-1, 0, -1, 0);
  __m128i t = _mm_clmulepi64_si128(x1, k, 0x10);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), t);
  k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kFold64));
  t = _mm_srli_si128(x1, 4);
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k, 0x00), t);
  // Barrett reduction to 32 bits.
  k = _mm_load_si128(reinterpret_cast<const __m128i*>(kBarrett));
  t = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k, 0x10), mask32);
  t = _mm_clmulepi64_si128(t, k, 0x00);
  x1 = _mm_xor_si128(x1, t);
  return uint32_t(_mm_extract_epi32(x1, 1));
}

bool HasClmul() {
  static const bool has =
      (__builtin_cpu_init(), __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1"));
  return has;
}
#endif

}  // namespace

uint32_t CrcUpdate(uint32_t crc, const uint8_t* data, size_t count) {
#ifdef DECODE_CRC_CLMUL
  if (count >= 64 && HasClmul()) {
    const size_t bulk = count & ~size_t(15);
    crc = CrcFolded(crc, data, bulk);
    data += bulk;
    count -= bulk;
  }
#endif
  return CrcSliced(crc, data, count);
}

}  // namespace decode
