// The ZIP CRC-32 (reflected polynomial 0xEDB88320): the one-byte step `CrcStep` that the
// key updates of the traditional encryption use, and the multi-byte update of the member
// CRC. Both work on the raw register (the caller starts it at 0xFFFFFFFF and complements
// the end value) and share one table, built at compile time: row 0 is the classic
// 256-entry table, rows 1-7 extend it for eight bytes at a time ("slicing by eight").
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace decode {

using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr CrcTables MakeCrcTables() {
  CrcTables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    t[0][i] = c;
  }
  // Row k: the register effect of byte i followed by k zero bytes.
  for (int k = 1; k < 8; ++k)
    for (int i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  return t;
}

alignas(64) inline constexpr CrcTables kCrcTable = MakeCrcTables();
static_assert(kCrcTable[0][1] == 0x77073096u, "first entry of the standard table");

// One byte: table[(crc ^ b) & 0xFF] ^ (crc >> 8).
inline uint32_t CrcStep(uint32_t crc, uint8_t b) {
  return kCrcTable[0][(crc ^ b) & 0xFF] ^ (crc >> 8);
}

// Advances the register over `count` bytes; the same result as CrcStep byte by byte.
uint32_t CrcUpdate(uint32_t crc, const uint8_t* data, size_t count);

}  // namespace decode
