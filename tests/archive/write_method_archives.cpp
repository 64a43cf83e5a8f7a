// Writes the archives of every method's whole stream (method_archives.h) for the scripts
// that test ziptool against Info-ZIP: each archive as OUTDIR/<name>, and the content of each
// member as OUTDIR/content/<member name>, what extracting it must give.
//   write_method_archives OUTDIR
#include <filesystem>
#include <fstream>
#include <iostream>

#include "method_archives.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream f(path, std::ios::binary);
  f.write(bytes.data(), std::streamsize(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: write_method_archives OUTDIR\n";
    return 2;
  }
  const fs::path out = argv[1];
  for (const archive_test::MethodArchive& a : archive_test::MethodArchives()) {
    Write(out / a.name, a.bytes);
    for (const auto& [name, content] : a.members) Write(out / "content" / name, content);
  }
  return 0;
}
