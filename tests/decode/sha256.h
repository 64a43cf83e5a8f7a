// SHA-256 (FIPS 180-4) of a byte string as lower-case hex: the fixtures' manifest names each
// member's correct content by it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace decode_test {

std::string Sha256Hex(const std::vector<uint8_t>& data);

}  // namespace decode_test
