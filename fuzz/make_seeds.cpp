// Writes the fuzz targets' seed inputs: every member of the archives named on the command
// line, in the input layout of each target that takes its method (fuzz/harness.h).
//   make_seeds OUTDIR ARCHIVE[:PASSWORD]...
// Files go to OUTDIR/<target>/<archive>-<index>.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "tests/decode/zip_walk.h"

namespace fs = std::filesystem;
using decode_test::Bytes;

namespace {

// Writes the layout prefix followed by the member data as one seed file, creating the target
// folder first; a file already of that name is replaced.
void Write(const fs::path& dir, const std::string& name, const Bytes& prefix, const Bytes& data) {
  fs::create_directories(dir);
  std::ofstream f(dir / name, std::ios::binary);
  f.write(reinterpret_cast<const char*>(prefix.data()), std::streamsize(prefix.size()));
  f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: make_seeds OUTDIR ARCHIVE[:PASSWORD]...\n";
    return 2;
  }
  const fs::path out = argv[1];
  int written = 0;
  for (int a = 2; a < argc; ++a) {
    std::string spec = argv[a], password;
    // The password follows the last colon; colon > 1 keeps a drive letter whole, so "C:\a.zip:pw"
    // gives password "pw" while "C:\a.zip" has its colon at 1 and no password.
    if (const auto colon = spec.rfind(':'); colon != std::string::npos && colon > 1) {
      password = spec.substr(colon + 1);
      spec.resize(colon);
    }
    const Bytes zip = decode_test::ReadFileBytes(spec);
    const std::string base = fs::path(spec).filename().string();
    int index = 0;
    for (const auto& e : decode_test::ReadZipEntries(zip)) {
      // The index counts every entry, skipped ones too, so seed names follow the archive's entry
      // order.
      const std::string name = base + "-" + std::to_string(index++);
      // Entries whose data would run past the end of the file give no seeds.
      if (e.dataOffset + size_t(e.compressedSize) > zip.size()) continue;
      const Bytes data(zip.begin() + long(e.dataOffset),
                       zip.begin() + long(e.dataOffset + size_t(e.compressedSize)));
      // Clamped to 1 MiB like the harness's Size3, so the seed states the size the harness will
      // use.
      const auto size = uint32_t(std::min<int64_t>(e.uncompressedSize, 1 << 20));
      const Bytes size3 = {uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16)};
      // The member seed keeps method and flags as stored; the harness then takes the method modulo
      // 10.
      Bytes member = {uint8_t(e.method), uint8_t(e.flags)};
      member.insert(member.end(), size3.begin(), size3.end());
      member.push_back(uint8_t(password.size()));
      member.insert(member.end(), password.begin(), password.end());
      Write(out / "member", name, member, data);
      ++written;
      if (e.flags & 1) continue;  // the decoder targets take plain data only
      Bytes prefix;
      const char* target = nullptr;
      switch (e.method) {
        case 1:
          target = "shrink";
          prefix = size3;
          break;
        case 2:
        case 3:
        case 4:
        case 5:
          target = "reduce";
          // Byte 0 holds method minus 2, so method 4 gives 2, and the harness computes 2 + 2 back.
          prefix = {uint8_t(e.method - 2)};
          prefix.insert(prefix.end(), size3.begin(), size3.end());
          break;
        case 6:
          target = "implode";
          // The whole flags byte is written; the harness keeps bits 1 and 2, and bit 0 is already
          // clear here.
          prefix = {uint8_t(e.flags)};
          prefix.insert(prefix.end(), size3.begin(), size3.end());
          break;
        case 8:
          target = "inflate";
          prefix = size3;
          break;
        default:
          break;
      }
      // Methods with no decoder target, such as stored (0), get only the member seed.
      if (target) {
        Write(out / target, name, prefix, data);
        ++written;
      }
    }
  }
  // The count covers both the member seeds and the decoder-target seeds.
  std::cout << "make_seeds: " << written << " seeds in " << out.string() << "\n";
  return 0;
}
