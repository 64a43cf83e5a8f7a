// The multi-byte CRC-32 update: eight bytes per step through the sliced table, the head and
// tail byte by byte.
#include "decode/crc32.h"


namespace decode {

uint32_t CrcUpdate(uint32_t crc, const uint8_t* data, size_t count) {
  const auto& t = kCrcTable;
  while (count >= 8) {
    // Little-endian assembly keeps the result independent of the host's byte order.
    uint32_t lo = crc ^ (uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                         uint32_t(data[3]) << 24);
    uint32_t hi = uint32_t(data[4]) | uint32_t(data[5]) << 8 | uint32_t(data[6]) << 16 |
                  uint32_t(data[7]) << 24;
    crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
          t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
    data += 8;
    count -= 8;
  }
  while (count--) crc = CrcStep(crc, *data++);
  return crc;
}

}  // namespace decode
