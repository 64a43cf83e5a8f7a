// Key seeding and the in-place block decryption of the traditional encryption.
#include "decode/zipcrypt.h"

namespace decode {

void InitKeys(TZipKeys& keys, const std::string& password) {
  keys.Key0 = 0x12345678u;
  keys.Key1 = 0x23456789u;
  keys.Key2 = 0x34567890u;
  for (char c : password) UpdateKeys(keys, uint8_t(c));
}

void DecryptBuffer(TZipKeys& keys, uint8_t* buffer, size_t count) {
  // The keys live in registers for the whole block; each byte depends on the previous one,
  // so this loop is as fast as the cipher's dependency chain allows.
  uint32_t k0 = keys.Key0, k1 = keys.Key1, k2 = keys.Key2;
  const auto& t = kCrcTable[0];
  for (size_t i = 0; i < count; ++i) {
    uint32_t x = (k2 & 0xFFFF) | 2;
    uint8_t plain = uint8_t(buffer[i] ^ uint8_t((x * (x ^ 1)) >> 8));
    buffer[i] = plain;
    k0 = t[(k0 ^ plain) & 0xFF] ^ (k0 >> 8);
    k1 = (k1 + (k0 & 0xFF)) * 134775813u + 1;
    k2 = t[(k2 ^ (k1 >> 24)) & 0xFF] ^ (k2 >> 8);
  }
  keys.Key0 = k0;
  keys.Key1 = k1;
  keys.Key2 = k2;
}

}  // namespace decode
