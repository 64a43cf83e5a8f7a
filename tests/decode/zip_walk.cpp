// Central directory walk (ZIP application note 4.3.12 and 4.3.16) for the tests.
#include "tests/decode/zip_walk.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace decode_test {
namespace {

// Reads a little-endian 16-bit value. vector::at throws std::out_of_range when an offset points
// past the data, so a truncated archive ends in an exception instead of returning a value.
uint32_t U16(const Bytes& b, size_t at) {
  return b.at(at) | uint32_t(b.at(at + 1)) << 8;
}
// Low half first: the bytes 50 4B 05 06 give 0x06054b50.
uint32_t U32(const Bytes& b, size_t at) {
  return U16(b, at) | U16(b, at + 2) << 16;
}

// The build gives the drive through which host paths are reached: "Z:" for the Windows
// build under Wine, empty natively.
std::string EnvPath(const char* name) {
  // An unset variable gives an empty path. Only a path that starts with '/' gets the host drive
  // put in front of it.
  const char* v = std::getenv(name);
  std::string p = v ? v : "";
  if (!p.empty() && p[0] == '/') p = DECODE_TEST_HOST_DRIVE + p;
  return p;
}

}  // namespace

std::vector<ZipEntry> ReadZipEntries(const Bytes& zip) {
  std::vector<ZipEntry> entries;
  // The end record has 22 fixed bytes, so a shorter buffer cannot hold one.
  if (zip.size() < 22) return entries;
  size_t end = zip.size() - 22;
  // Scans back one byte at a time from the last offset where a whole end record fits, which steps
  // over an archive comment. Reaching offset 0 without the signature gives no entries.
  while (U32(zip, end) != 0x06054b50) {
    if (end == 0) return entries;
    --end;
  }
  // Offset 10 of the end record holds the total entry count, and offset 16 holds where the central
  // directory starts.
  const uint32_t count = U16(zip, end + 10);
  size_t at = U32(zip, end + 16);
  for (uint32_t i = 0; i < count; ++i) {
    // A wrong central header signature ends the walk early, and the entries read so far are kept.
    if (U32(zip, at) != 0x02014b50) break;
    ZipEntry e;
    e.flags = uint16_t(U16(zip, at + 8));
    e.method = uint16_t(U16(zip, at + 10));
    e.time = uint16_t(U16(zip, at + 12));
    e.crc = U32(zip, at + 16);
    e.compressedSize = U32(zip, at + 20);
    e.uncompressedSize = U32(zip, at + 24);
    const uint32_t nameLength = U16(zip, at + 28);
    const size_t local = U32(zip, at + 42);
    e.name.assign(zip.begin() + long(at + 46), zip.begin() + long(at + 46 + nameLength));
    // The data starts behind the local header's 30 fixed bytes plus the local name and extra
    // field. Their lengths are read from the local header because they may differ from the central
    // ones.
    e.dataOffset = local + 30 + U16(zip, local + 26) + U16(zip, local + 28);
    // The next central header follows 46 fixed bytes, then the name, the extra field and the
    // comment.
    at += 46 + nameLength + U16(zip, at + 30) + U16(zip, at + 32);
    entries.push_back(e);
  }
  return entries;
}

Bytes ReadFileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string FixturesDir() {
  return EnvPath("SETUP_FIXTURES_DIR");
}
std::string SourceDir() {
  return EnvPath("SETUP_SOURCE_DIR");
}
std::string TestDataDir() {
  return SourceDir() + "/tests/decode/data";
}

}  // namespace decode_test
