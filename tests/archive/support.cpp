// Test support: record builder, temporary folders, file helpers (see support.h).
#include "support.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <random>

#include "decode/zipcrypt.h"
#include "platform/platform.h"

namespace archive_test {

// Builds the reflected CRC-32 table on each call, starts from all ones and inverts at the end. An
// empty string therefore gives 0, and every byte of `data` is folded in low byte first.
uint32_t Crc32(const std::string& data) {
  uint32_t table[256];
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : data) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// Overwrites two bytes in place, low byte first, so a test can damage one field of a built
// archive. `bytes` must already reach `at + 1`, because indexing is not checked; 0x1234 written at
// 10 puts 0x34 at 10 and 0x12 at 11.
void PutU16(std::string& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8);
}

// Same in-place little-endian overwrite for four bytes: byte i gets bits 8i to 8i+7, so 0x11223344
// lands as 44 33 22 11.
void PutU32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

namespace {

// Appends rather than overwrites, low byte first, which is the byte order of every field BuildZip
// writes.
void Append16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
// Low half first, so the whole value ends up little-endian.
void Append32(std::string& s, uint32_t v) {
  Append16(s, static_cast<uint16_t>(v & 0xFFFF));
  Append16(s, static_cast<uint16_t>(v >> 16));
}

// The environment variable wins over `fallback`, and either one is handed to the platform layer as
// a host path, so callers always get a Windows path.
std::string EnvPath(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  std::string host = value != nullptr ? value : fallback;
  return platform::HostToWindowsPath(host);
}

}  // namespace

// Writes every local record first, then the central records that point back at them, then the end
// record. All offsets are positions in `bytes` and so include `prefix`. For an empty prefix and
// one member "a" with data "xy", the local record is 30+1+2 = 33 bytes, so centralStart is 33, the
// central record is 46+1 = 47 bytes, and endOffset is 80.
BuiltZip BuildZip(const std::vector<Member>& members, const std::string& archiveComment,
                  const std::string& prefix) {
  BuiltZip zip;
  zip.bytes = prefix;
  for (const Member& m : members) {
    uint32_t crc = m.crc.value_or(Crc32(m.data));
    uint32_t size = m.uncompressedSize.value_or(static_cast<uint32_t>(m.data.size()));
    zip.localOffsets.push_back(zip.bytes.size());
    std::string& s = zip.bytes;
    Append32(s, 0x04034B50);                             // signature
    Append16(s, 20);                                     // version needed
    Append16(s, m.flags);                                // flags
    Append16(s, m.method);                               // method
    Append32(s, m.dosDateTime);                          // time and date
    Append32(s, crc);                                    // CRC-32
    // The compressed size is always the length of `data` as given, whatever `method` says.
    Append32(s, static_cast<uint32_t>(m.data.size()));   // compressed size
    Append32(s, size);                                   // uncompressed size
    Append16(s, static_cast<uint16_t>(m.name.size()));   // name length
    Append16(s, static_cast<uint16_t>(m.extra.size()));  // extra length
    s += m.name;
    s += m.extra;
    s += m.data;
  }
  zip.centralStart = zip.bytes.size();
  for (size_t i = 0; i < members.size(); ++i) {
    const Member& m = members[i];
    // Recomputed with the same defaults as the first pass, so the local and central records agree
    // unless a test changes one afterwards.
    uint32_t crc = m.crc.value_or(Crc32(m.data));
    uint32_t size = m.uncompressedSize.value_or(static_cast<uint32_t>(m.data.size()));
    zip.centralOffsets.push_back(zip.bytes.size());
    std::string& s = zip.bytes;
    Append32(s, 0x02014B50);                                  // signature
    Append16(s, 20);                                          // version made by
    Append16(s, 20);                                          // version needed
    Append16(s, m.flags);                                     // flags
    Append16(s, m.method);                                    // method
    Append32(s, m.dosDateTime);                               // time and date
    Append32(s, crc);                                         // CRC-32
    Append32(s, static_cast<uint32_t>(m.data.size()));        // compressed size
    Append32(s, size);                                        // uncompressed size
    Append16(s, static_cast<uint16_t>(m.name.size()));        // name length
    Append16(s, static_cast<uint16_t>(m.extra.size()));       // extra length
    Append16(s, static_cast<uint16_t>(m.comment.size()));     // comment length
    Append16(s, m.diskStart);                                 // disk number start
    Append16(s, 0);                                           // internal attributes
    Append32(s, m.externalAttributes);                        // external attributes
    // Index i matches because both loops walk `members` in the same order.
    Append32(s, static_cast<uint32_t>(zip.localOffsets[i]));  // local header offset
    s += m.name;
    s += m.extra;
    s += m.comment;
  }
  zip.endOffset = zip.bytes.size();
  std::string& s = zip.bytes;
  uint16_t count = static_cast<uint16_t>(members.size());
  Append32(s, 0x06054B50);                                               // signature
  Append16(s, 0);                                                        // this disk
  Append16(s, 0);                                                        // central dir disk
  Append16(s, count);                                                    // entries here
  Append16(s, count);                                                    // entries in all
  // The central directory size is the span between the two recorded offsets, 47 in the one-member
  // example.
  Append32(s, static_cast<uint32_t>(zip.endOffset - zip.centralStart));  // central dir size
  Append32(s, static_cast<uint32_t>(zip.centralStart));                  // its offset
  Append16(s, static_cast<uint16_t>(archiveComment.size()));             // comment length
  s += archiveComment;
  return zip;
}

// The output is the 12-byte header followed by `plain`, so it is `plain.size() + 12` bytes long.
std::string Encrypt(const std::string& password, const std::string& plain, uint8_t checkByte) {
  decode::TZipKeys keys;
  decode::InitKeys(keys, password);
  std::string header(11, '\x5A');
  header += static_cast<char>(checkByte);
  std::string out;
  for (char c : header + plain) {
    const auto p = static_cast<uint8_t>(c);
    // Each byte is XORed with the keystream before the keys are updated, and the update takes the
    // plain byte. Swapping the two steps would give a different ciphertext.
    out.push_back(static_cast<char>(p ^ decode::DecryptByte(keys)));
    decode::UpdateKeys(keys, p);
  }
  return out;
}

// Throws if the file cannot be created or fewer bytes than given were written.
void WriteFile(const std::string& windowsPath, const std::string& bytes) {
  auto file = platform::File::Open(windowsPath, platform::File::Mode::Create);
  if (!file) throw std::runtime_error("cannot create " + windowsPath);
  if (file->Write(bytes.data(), static_cast<int64_t>(bytes.size())) !=
      static_cast<int64_t>(bytes.size()))
    throw std::runtime_error("cannot write " + windowsPath);
}

// Allocates the file's size up front and fails on a short read. An empty file skips the read and
// yields an empty string rather than nullopt.
std::optional<std::string> ReadFile(const std::string& windowsPath) {
  auto file = platform::File::Open(windowsPath, platform::File::Mode::Read);
  if (!file) return std::nullopt;
  std::string bytes(static_cast<size_t>(file->Size()), '\0');
  if (!bytes.empty() && file->Read(bytes.data(), static_cast<int64_t>(bytes.size())) !=
                            static_cast<int64_t>(bytes.size()))
    return std::nullopt;
  return bytes;
}

// Depth first: contents go before the folder itself, because a folder can only be removed once it
// is empty. Attributes are reset first so that read-only files can be deleted; the results of
// these calls are not checked.
void RemoveTree(const std::string& windowsPath) {
  if (auto entries = platform::ListDirectory(windowsPath)) {
    for (const platform::DirEntry& e : *entries) {
      std::string child = windowsPath + "\\" + e.name;
      if (e.attributes & platform::kAttrDirectory) {
        RemoveTree(child);
      } else {
        platform::SetAttributes(child, platform::kAttrNormal);
        platform::DeleteFile(child);
      }
    }
  }
  platform::RemoveDirectory(windowsPath);
}

std::vector<std::string> ListTree(const std::string& folder) {
  std::vector<std::string> out;
  // Held in a std::function so the lambda can call itself. `rel` carries the backslash-joined path
  // below `folder`, and only files are recorded.
  std::function<void(const std::string&, const std::string&)> walk = [&](const std::string& dir,
                                                                         const std::string& rel) {
    if (auto entries = platform::ListDirectory(dir)) {
      for (const platform::DirEntry& e : *entries) {
        std::string name = rel.empty() ? e.name : rel + "\\" + e.name;
        if (e.attributes & platform::kAttrDirectory)
          walk(dir + "\\" + e.name, name);
        else
          out.push_back(name);
      }
    }
  };
  walk(folder, "");
  // Sorting makes the result independent of the order in which the platform lists entries.
  std::sort(out.begin(), out.end());
  return out;
}

// The process-wide atomic counter keeps names apart between instances and threads, and the random
// part keeps them apart between runs. The loop retries until a name is free and creating it
// succeeds.
TempDir::TempDir() {
  static std::atomic<int> counter{0};
  std::string base = EnvPath("SETUP_BINARY_DIR", ".") + "\\archive-test-tmp";
  platform::ForceDirectories(base);
  for (;;) {
    path_ = base + "\\t" + std::to_string(std::random_device{}()) + "_" + std::to_string(counter++);
    if (!platform::DirectoryExists(path_) &&
        platform::ForceDirectories(path_) == platform::FsError::None)
      break;
  }
}

// Removes the folder with everything left in it, even if a test failed midway.
TempDir::~TempDir() {
  RemoveTree(path_);
}

std::string FixturesDir() {
  return EnvPath("SETUP_FIXTURES_DIR", "") + "\\archives";
}
// The folder under the build tree where the build leaves the archives it made.
std::string MadeArchivesDir() {
  return EnvPath("SETUP_BINARY_DIR", ".") + "\\tests\\archive\\made";
}
std::string SourceDir() {
  return EnvPath("SETUP_SOURCE_DIR", ".");
}

}  // namespace archive_test
