// Test support for the archive reader's suites: a record builder for small hand-made
// archives (local headers, central records, end record, one field per line), temporary
// folders and files through the platform layer (Windows paths in both builds), and the
// folders where the fixture archives and the archives made by Info-ZIP zip at build time live.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace archive_test {

uint32_t Crc32(const std::string& data);
void PutU16(std::string& bytes, size_t at, uint16_t value);
void PutU32(std::string& bytes, size_t at, uint32_t value);

// One member as the builder writes it: stored data unless `method` says otherwise (the data
// is then taken as already compressed).
struct Member {
  Member(std::string n = {}, std::string d = {}) : name(std::move(n)), data(std::move(d)) {}
  std::string name;
  std::string data;
  uint16_t method = 0;
  uint16_t flags = 0;
  uint32_t dosDateTime = 0x5A8C6000;         // 2025-04-12 12:00:00
  std::optional<uint32_t> crc;               // default: CRC-32 of data (stored)
  std::optional<uint32_t> uncompressedSize;  // default: data.size()
  uint32_t externalAttributes = 0x20;
  std::string comment;
  std::string extra;
  uint16_t diskStart = 0;
};

// An archive and where its records are, so tests can damage single fields.
struct BuiltZip {
  std::string bytes;
  std::vector<size_t> localOffsets;
  std::vector<size_t> centralOffsets;
  size_t centralStart = 0;
  size_t endOffset = 0;
};

BuiltZip BuildZip(const std::vector<Member>& members, const std::string& archiveComment = "",
                  const std::string& prefix = "");

// `plain` encrypted with the traditional cipher under `password` (its bytes as they are),
// behind the 12-byte encryption header whose last byte is `checkByte`.
std::string Encrypt(const std::string& password, const std::string& plain, uint8_t checkByte);

// A fresh empty folder (Windows path) removed with everything in it at destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "\\" + name; }

 private:
  std::string path_;
};

void WriteFile(const std::string& windowsPath, const std::string& bytes);
std::optional<std::string> ReadFile(const std::string& windowsPath);
void RemoveTree(const std::string& windowsPath);
// Every file below `folder`, as relative paths with backslashes, sorted.
std::vector<std::string> ListTree(const std::string& folder);

// Host folders given by the test environment, as Windows paths.
std::string FixturesDir();      // the fixture archives (tests/fixture_archives.h)
std::string MadeArchivesDir();  // archives made by Info-ZIP zip at build time
std::string SourceDir();        // the source tree

}  // namespace archive_test
