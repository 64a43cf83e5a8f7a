// The traditional PKWARE encryption as the ZIP application note defines it: three 32-bit
// keys seeded from the password, advanced by every plain byte, and a key-stream byte taken
// from the third key. Members carry a 12-byte header in front of their data whose last plain
// byte is the password check byte (decode/unzip_state.h reads and checks it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "decode/crc32.h"
#include "decode/unzip_state.h"

namespace decode {

// Key0 by CrcStep, Key1 by the low byte of Key0 times 134775813 plus 1, Key2 by CrcStep with
// the top byte of Key1.
inline void UpdateKeys(TZipKeys& k, uint8_t plain) {
  k.Key0 = CrcStep(k.Key0, plain);
  k.Key1 = (k.Key1 + (k.Key0 & 0xFF)) * 134775813u + 1;
  k.Key2 = CrcStep(k.Key2, uint8_t(k.Key1 >> 24));
}

// The key-stream byte: bits 8-15 of the 16-bit product t * (t ^ 1), t = (Key2 & 0xFFFF) | 2.
inline uint8_t DecryptByte(const TZipKeys& k) {
  uint32_t t = (k.Key2 & 0xFFFF) | 2;
  return uint8_t((t * (t ^ 1)) >> 8);
}

// The start values 0x12345678, 0x23456789, 0x34567890, then UpdateKeys over each byte of
// the password (used as bytes, no terminator; an empty password keeps the start values).
void InitKeys(TZipKeys& keys, const std::string& password);

// Decrypts `count` bytes in place: plain = cipher ^ DecryptByte, then UpdateKeys(plain).
void DecryptBuffer(TZipKeys& keys, uint8_t* buffer, size_t count);

}  // namespace decode
