// A test-only reader of a ZIP file's central directory: enough to find each member's record
// values and the start of its data, so the decoders can be run on real archives.
#pragma once

#include <string>
#include <vector>

#include "tests/decode/member_fixture.h"

namespace decode_test {

struct ZipEntry {
  std::string name;
  uint16_t flags = 0;
  uint16_t method = 0;
  uint16_t time = 0;
  uint32_t crc = 0;
  int64_t compressedSize = 0;
  int64_t uncompressedSize = 0;
  size_t dataOffset = 0;  // behind the local header, its name and extra field
};

// The central directory's entries in order; empty when no end record is found.
std::vector<ZipEntry> ReadZipEntries(const Bytes& zip);
Bytes ReadFileBytes(const std::string& path);
// Where the tests find the fixture archives (SETUP_FIXTURES_DIR, tests/fixture_archives.h),
// the source tree (SETUP_SOURCE_DIR) and their own data (tests/decode/data in it); host
// paths, mapped to Z: under Wine.
std::string FixturesDir();
std::string SourceDir();
std::string TestDataDir();

}  // namespace decode_test
