// Benchmarks of the archive reader.
// - CatalogueRead/MODE: reading the catalogue of an archive of 65,000 members (hand-built:
//   local headers, central records with a 24-byte extra field as Info-ZIP writes them, end
//   record) and building the member list in each of the eight sort orders.
// - LocalHeaderScan: the byte-wise scan for a local header through a 64 MiB file whose only
//   header is at the end; bytes per second are those examined.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "archive/unzipper.h"
#include "platform/platform.h"

namespace {

void Put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, static_cast<uint16_t>(v & 0xFFFF));
  Put16(s, static_cast<uint16_t>(v >> 16));
}

std::string TempPath(const std::string& name) {
  const char* tmp = std::getenv("TMPDIR");
  return platform::HostToWindowsPath(std::string(tmp ? tmp : "/tmp") + "/" + name);
}

// The benchmark's input files, deleted when the program ends.
struct TempFiles {
  std::vector<std::string> paths;
  ~TempFiles() {
    for (const std::string& p : paths) platform::DeleteFile(p);
  }
};
TempFiles tempFiles;

void WriteFile(const std::string& path, const std::string& bytes) {
  auto file = platform::File::Open(path, platform::File::Mode::Create);
  file->Write(bytes.data(), static_cast<int64_t>(bytes.size()));
  tempFiles.paths.push_back(path);
}

// Members with varied names, dates and sizes, so every order has real work and ties.
const std::string& ManyMembersArchive() {
  static const std::string path = [] {
    std::mt19937 random(1);
    std::string body, central;
    const std::string extra(24, 'e');
    for (uint32_t i = 0; i < 65000; ++i) {
      std::string name =
          "dir" + std::to_string(random() % 50) + "/file" + std::to_string(i) + ".txt";
      uint32_t offset = static_cast<uint32_t>(body.size());
      uint32_t size = random() % 1000, packed = size / (1 + random() % 4);
      uint32_t date = ((40u + random() % 5) << 25) | ((1u + random() % 12) << 21) |
                      ((1u + random() % 28) << 16) | (random() % 24) << 11;
      Put32(body, 0x04034B50);
      Put16(body, 20);
      Put16(body, 0);
      Put16(body, 8);
      Put32(body, date);
      Put32(body, i);
      Put32(body, 0);
      Put32(body, size);
      Put16(body, static_cast<uint16_t>(name.size()));
      Put16(body, 0);
      body += name;
      Put32(central, 0x02014B50);
      Put16(central, 20);
      Put16(central, 20);
      Put16(central, 0);
      Put16(central, 8);
      Put32(central, date);
      Put32(central, i);
      Put32(central, packed);
      Put32(central, size);
      Put16(central, static_cast<uint16_t>(name.size()));
      Put16(central, static_cast<uint16_t>(extra.size()));
      Put16(central, 0);
      Put16(central, 0);
      Put16(central, 0);
      Put32(central, 0x20);
      Put32(central, offset);
      central += name + extra;
    }
    std::string end;
    Put32(end, 0x06054B50);
    Put16(end, 0);
    Put16(end, 0);
    Put16(end, 65000);
    Put16(end, 65000);
    Put32(end, static_cast<uint32_t>(central.size()));
    Put32(end, static_cast<uint32_t>(body.size()));
    Put16(end, 0);
    std::string p = TempPath("archive_bench_many.zip");
    WriteFile(p, body + central + end);
    return p;
  }();
  return path;
}

void CatalogueRead(benchmark::State& state) {
  const std::string& path = ManyMembersArchive();
  for (auto _ : state) {
    archive::TUnZipper zipper;
    zipper.SortMode = static_cast<archive::TZipSortMode>(state.range(0));
    zipper.SetZipName(path);
    zipper.OpenArchive();
    if (zipper.Count() != 65000) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(zipper.FullName(0));
  }
  static const char* kNames[] = {
      "ByName",           "ByFileName",         "ByDirectoryName", "ByDate",
      "ByCompressedSize", "ByUnCompressedSize", "ByRate",          "ByNone"};
  state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(CatalogueRead)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

void LocalHeaderScan(benchmark::State& state) {
  static const std::string path = [] {
    std::mt19937 random(2);
    std::string bytes(64 << 20, '\0');
    for (char& c : bytes) {
      c = static_cast<char>(random());
      if (c == 'P') c = 'Q';  // no header before the end
    }
    std::string tail = "PK\x03\x04";
    tail += std::string(22, '\0') + std::string("\x01\x00\x00\x00", 4) + "a";
    std::string p = TempPath("archive_bench_scan.bin");
    WriteFile(p, bytes + tail);
    return p;
  }();
  for (auto _ : state) {
    archive::TUnZipper zipper;
    zipper.IncompleteZipMode = archive::izAssumeBad;  // no end record: scan
    zipper.SetZipName(path);
    zipper.OpenArchive();
    if (zipper.Count() != 1) state.SkipWithError("scan did not find the header");
  }
  state.SetBytesProcessed(state.iterations() * (int64_t{64} << 20));
}
BENCHMARK(LocalHeaderScan)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
