// Speed of the entry decoder's hot paths, side by side with a peer:
//   Inflate/*      one 100 MB text stream: our whole deflate path (decoder, 16000-byte
//                  flushes, CRC-32) against libdeflate alone and libdeflate plus its CRC-32;
//                  PairedRatio runs both in turn and compares their fastest runs
//   Crc32/*        the sliced CRC-32 against the one-byte step and libdeflate's CRC-32
//   Decrypt/*      DecryptBuffer against a tight loop of the cipher's serial dependency chain
//   Fixtures/*     shrink, reduce and implode over every such member of the fixture
//                  archives of old ZIP programs, in the folder SETUP_FIXTURES_DIR names
//                  (skipped without it)
// Bytes per second are bytes of output (decoders) or of input (CRC, decryption).
#include <benchmark/benchmark.h>
#include <libdeflate.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "decode/crc32.h"
#include "decode/unzip_errors.h"
#include "decode/unzip_state.h"
#include "decode/zipcrypt.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Serves one member's data from memory and throws the output away.
class MemoryHost : public decode::MemberHost {
 public:
  // Set by DecodeOne before each member: data and size describe the compressed bytes, position is
  // the read cursor, and written counts output bytes.
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t position = 0;
  int64_t written = 0;
  void BeforeInputBlock() override {}
  int32_t ReadArchive(uint8_t* buffer, int32_t count) override {
    // Serves at most what is left, so the last read may be short and every read after the end
    // returns 0.
    const size_t n = std::min(size_t(count), size - position);
    std::memcpy(buffer, data + position, n);
    position += n;
    return int32_t(n);
  }
  // Each member lives in one buffer, so there is never a next volume to open.
  bool CanContinueOnNextVolume() override { return false; }
  void OpenNextVolume() override {}
  void SkipArchive(int64_t count) override { position += size_t(count); }
  // The output position is the count of bytes handed to WriteOutputFile, whose content is dropped.
  int64_t OutputPosition() override { return written; }
  void WriteOutputFile(const uint8_t*, int32_t count) override { written += count; }
  void OutputFlushed(int32_t, int32_t) override {}
};

// Decodes one member from memory with a reused state and host, and returns FinalCrc of the state;
// the member's fields are set first, then ResetForMember and DecodeMember run in that order.
uint32_t DecodeOne(decode::TUnZipState& state, MemoryHost& host, const uint8_t* data, size_t size,
                   uint16_t method, uint16_t flags, int64_t outSize) {
  // The host is reset on every call, because the same host serves many members and benchmark
  // iterations.
  host.data = data;
  host.size = size;
  host.position = 0;
  host.written = 0;
  state.Host = &host;
  state.CompressedSize = int64_t(size);
  state.UncompressedSize = outSize;
  state.Method = method;
  state.Flags = flags;
  decode::ResetForMember(state);
  decode::DecodeMember(state);
  return decode::FinalCrc(state);
}

// English-like text: words drawn with a Zipf-like law from a fixed vocabulary, in lines.
const Bytes& TextCorpus() {
  static const Bytes corpus = [] {
    // A fixed seed makes the corpus, and so the deflated stream and its expected CRC, the same on
    // every run.
    std::mt19937 rng(1951);
    std::vector<std::string> vocabulary;
    const char* letters = "etaoinshrdlucmfwypvbgkjqxz";
    for (int i = 0; i < 5000; ++i) {
      std::string w;
      // Words have 2 to 10 letters.
      const int len = 2 + int(rng() % 9);
      for (int k = 0; k < len; ++k)
        w += letters[std::min<int>(25, int(std::abs(std::normal_distribution<>(0, 7)(rng))))];
      vocabulary.push_back(w);
    }
    std::string text;
    text.reserve(100u << 20);
    std::uniform_real_distribution<> u(0, 1);
    int column = 0;
    while (text.size() < (100u << 20)) {
      // Cubing a uniform draw skews words to the front of the vocabulary: a draw of 0.5 gives
      // index 0.125 x 5000 = 625, so half of all words come from the first 625.
      const size_t index = size_t(std::pow(u(rng), 3.0) * double(vocabulary.size()));
      // u lies in [0, 1), so the index stays below 5000; the clamp keeps it so.
      const std::string& w = vocabulary[std::min(index, vocabulary.size() - 1)];
      text += w;
      column += int(w.size()) + 1;
      // About 8 percent of words get a comma, and the comma does not count toward the column.
      if (u(rng) < 0.08) text += ',';
      // A line ends with a period and CR LF once more than 70 columns are used, counting each word
      // plus one separator.
      if (column > 70) {
        text += ".\r\n";
        column = 0;
      } else {
        text += ' ';
      }
    }
    // The last word usually overshoots, so the text is cut to exactly 100 << 20 = 104,857,600
    // bytes.
    text.resize(100u << 20);
    return Bytes(text.begin(), text.end());
  }();
  return corpus;
}

const Bytes& DeflatedCorpus() {
  static const Bytes deflated = [] {
    const Bytes& text = TextCorpus();
    // Compression level 6; the bound sizes the buffer for the worst case, and the resize keeps
    // only the bytes produced.
    libdeflate_compressor* c = libdeflate_alloc_compressor(6);
    Bytes out(libdeflate_deflate_compress_bound(c, text.size()));
    out.resize(libdeflate_deflate_compress(c, text.data(), text.size(), out.data(), out.size()));
    libdeflate_free_compressor(c);
    return out;
  }();
  return deflated;
}

void Inflate_Ours(benchmark::State& st) {
  const Bytes& text = TextCorpus();
  const Bytes& z = DeflatedCorpus();
  auto state = std::make_unique<decode::TUnZipState>();
  MemoryHost host;
  // The CRC convention of crc32.h, which starts at 0xFFFFFFFF and complements the end value; it is
  // computed once, outside the timed loop.
  const uint32_t expected = ~decode::CrcUpdate(0xFFFFFFFFu, text.data(), text.size());
  for (auto _ : st) {
    // Method 8 is deflate, with no flags; the uncompressed size is the whole text.
    const uint32_t crc = DecodeOne(*state, host, z.data(), z.size(), 8, 0, int64_t(text.size()));
    // A wrong CRC or byte count marks the run as failed instead of reporting speed for bad output.
    if (crc != expected || host.written != int64_t(text.size())) st.SkipWithError("wrong output");
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(text.size()));
  // Compressed size over plain size.
  st.counters["ratio"] = double(z.size()) / double(text.size());
}

void Inflate_Libdeflate(benchmark::State& st, bool withCrc) {
  const Bytes& text = TextCorpus();
  const Bytes& z = DeflatedCorpus();
  Bytes out(text.size());
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  for (auto _ : st) {
    size_t n = 0;
    if (libdeflate_deflate_decompress(d, z.data(), z.size(), out.data(), out.size(), &n) !=
        LIBDEFLATE_SUCCESS)
      st.SkipWithError("libdeflate failed");
    // libdeflate_crc32 starts from 0 in its own convention; DoNotOptimize keeps the CRC from being
    // dropped as unused.
    if (withCrc) benchmark::DoNotOptimize(libdeflate_crc32(0, out.data(), n));
    // Keeps the compiler from treating the writes into out as dead.
    benchmark::ClobberMemory();
  }
  libdeflate_free_decompressor(d);
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(text.size()));
}
// Both decoders in turn on the same stream, so that both see the same load on the machine;
// the fastest run of each gives the ratio (ours / libdeflate, in speed).
void Inflate_PairedRatio(benchmark::State& st) {
  const Bytes& text = TextCorpus();
  const Bytes& z = DeflatedCorpus();
  Bytes out(text.size());
  auto state = std::make_unique<decode::TUnZipState>();
  MemoryHost host;
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  // Start values of one billion seconds, which any real run beats.
  double bestOurs = 1e9, bestPeer = 1e9;
  for (auto _ : st) {
    // std::clock measures the processor time of the process, and both decoders are timed in the
    // same iteration, so a slow spell hits both.
    const std::clock_t t0 = std::clock();
    DecodeOne(*state, host, z.data(), z.size(), 8, 0, int64_t(text.size()));
    const std::clock_t t1 = std::clock();
    size_t n = 0;
    libdeflate_deflate_decompress(d, z.data(), z.size(), out.data(), out.size(), &n);
    const std::clock_t t2 = std::clock();
    bestOurs = std::min(bestOurs, double(t1 - t0) / CLOCKS_PER_SEC);
    bestPeer = std::min(bestPeer, double(t2 - t1) / CLOCKS_PER_SEC);
  }
  libdeflate_free_decompressor(d);
  st.counters["ours_MBps"] = double(text.size()) / bestOurs / 1e6;
  st.counters["libdeflate_MBps"] = double(text.size()) / bestPeer / 1e6;
  // Both times are for the same output, so the ratio of times is the speed of ours over
  // libdeflate's: 0.4 s for ours and 0.2 s for libdeflate give 0.5.
  st.counters["ratio"] = bestPeer / bestOurs;
}

void Inflate_LibdeflateAlone(benchmark::State& st) {
  Inflate_Libdeflate(st, false);
}
void Inflate_LibdeflateWithCrc(benchmark::State& st) {
  Inflate_Libdeflate(st, true);
}

const Bytes& RandomBytes() {
  static const Bytes b = [] {
    // 4 MiB of pseudo-random bytes, each the low byte of one draw.
    Bytes v(1 << 22);
    std::mt19937 rng(7);
    for (auto& x : v) x = uint8_t(rng());
    return v;
  }();
  return b;
}

void Crc32_Sliced(benchmark::State& st) {
  const Bytes& b = RandomBytes();
  // On x86 with carry-less multiply, CrcUpdate folds the bulk and slices only the tail, so this
  // times whichever path the machine takes.
  for (auto _ : st) benchmark::DoNotOptimize(decode::CrcUpdate(0xFFFFFFFFu, b.data(), b.size()));
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(b.size()));
}
void Crc32_ByteStep(benchmark::State& st) {
  const Bytes& b = RandomBytes();
  for (auto _ : st) {
    uint32_t c = 0xFFFFFFFFu;
    // One table lookup per byte, each waiting for the one before: the serial baseline the
    // multi-byte paths are compared with.
    for (uint8_t x : b) c = decode::CrcStep(c, x);
    benchmark::DoNotOptimize(c);
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(b.size()));
}
void Crc32_Libdeflate(benchmark::State& st) {
  const Bytes& b = RandomBytes();
  for (auto _ : st) benchmark::DoNotOptimize(libdeflate_crc32(0, b.data(), b.size()));
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(b.size()));
}

void Decrypt_DecryptBuffer(benchmark::State& st) {
  // A copy, because DecryptBuffer gets writable storage and the shared RandomBytes must stay
  // unchanged for the other benchmarks.
  Bytes b = RandomBytes();
  decode::TZipKeys keys;
  decode::InitKeys(keys, "password");
  for (auto _ : st) {
    decode::DecryptBuffer(keys, b.data(), b.size());
    // Keeps the decrypted bytes from being treated as dead stores.
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(b.size()));
}

// The serial bound: only the dependency chain of the cipher (key-stream byte, plain byte,
// the three key updates), in registers, with the plain bytes summed instead of stored.
void Decrypt_SerialBound(benchmark::State& st) {
  const Bytes& b = RandomBytes();
  const auto& t = decode::kCrcTable[0];
  for (auto _ : st) {
    // The keys start at the fixed initial values of the traditional ZIP cipher, so no password
    // setup runs inside the loop.
    uint32_t k0 = 0x12345678u, k1 = 0x23456789u, k2 = 0x34567890u, sum = 0;
    for (uint8_t c : b) {
      const uint32_t x = (k2 & 0xFFFF) | 2;
      // The key-stream byte comes from the low 16 bits of k2 with bit 1 forced on.
      const uint8_t p = uint8_t(c ^ ((x * (x ^ 1)) >> 8));
      // Summing keeps each plain byte live without a store per byte.
      sum += p;
      // The same as CrcStep(k0, p): k0 folds in the plain byte, so each byte depends on all the
      // bytes before it.
      k0 = t[(k0 ^ p) & 0xFF] ^ (k0 >> 8);
      // k1 takes the low byte of k0 and steps a linear congruential generator; k2 then takes the
      // top byte of k1 through the CRC table.
      k1 = (k1 + (k0 & 0xFF)) * 134775813u + 1;
      k2 = t[(k2 ^ (k1 >> 24)) & 0xFF] ^ (k2 >> 8);
    }
    benchmark::DoNotOptimize(sum);
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(b.size()));
}

// Every member of the given method family in the fixture archives (the folder `fixtures`),
// from their archives.
struct FixtureMember {
  // data holds the compressed bytes, method and flags come from the central directory, and size is
  // the uncompressed size.
  Bytes data;
  uint16_t method, flags;
  int64_t size;
};

std::vector<FixtureMember> FixtureMembers(const std::string& fixtures, int methodLow,
                                          int methodHigh) {
  std::vector<FixtureMember> members;
  // In MANIFEST.tsv the first line is a header, and each other line starts with an archive name
  // that runs up to the first tab.
  std::ifstream manifest(fixtures + "/MANIFEST.tsv");
  std::string line, last;
  std::getline(manifest, line);
  std::vector<std::string> archives;
  while (std::getline(manifest, line)) {
    const std::string name = line.substr(0, line.find('\t'));
    // Only consecutive repeats of a name are merged, and names beginning with gen_enc are left
    // out.
    if (name != last && name.rfind("gen_enc", 0) != 0) archives.push_back(name);
    last = name;
  }
  for (const std::string& a : archives) {
    std::ifstream f(fixtures + "/archives/" + a, std::ios::binary);
    const Bytes zip((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto u16 = [&](size_t at) { return uint32_t(zip[at] | zip[at + 1] << 8); };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    // Searches backward for the end-of-central-directory signature, starting from the latest place
    // the record can begin; 22 bytes is that record without a comment.
    size_t end = zip.size() - 22;
    while (end > 0 && u32(end) != 0x06054b50) --end;
    // Offset of the central directory; the count at +10 is its number of entries.
    size_t at = u32(end + 16);
    for (uint32_t i = 0, n = u16(end + 10); i < n; ++i) {
      const uint16_t method = uint16_t(u16(at + 10));
      // Local header offset; the data starts after the 30-byte local header and its own name and
      // extra field lengths, which can differ from the central ones.
      const size_t local = u32(at + 42);
      const size_t start = local + 30 + u16(local + 26) + u16(local + 28);
      // Bit 0 of the flags marks an encrypted member, which is left out.
      if (int(method) >= methodLow && int(method) <= methodHigh && !(u16(at + 8) & 1))
        members.push_back(
            {Bytes(zip.begin() + long(start), zip.begin() + long(start + u32(at + 20))), method,
             uint16_t(u16(at + 8)), int64_t(u32(at + 24))});
      // Next central entry: 46 fixed bytes plus the name, extra field and comment lengths.
      at += 46 + u16(at + 28) + u16(at + 30) + u16(at + 32);
    }
  }
  return members;
}

void DecodeFixtures(benchmark::State& st, int low, int high) {
  const char* fixtures = std::getenv("SETUP_FIXTURES_DIR");
  // An unset or empty variable skips the benchmark with a message rather than failing it.
  if (fixtures == nullptr || *fixtures == '\0') {
    st.SkipWithError("fixture archives of old ZIP programs not found: set SETUP_FIXTURES_DIR");
    return;
  }
  const auto members = FixtureMembers(fixtures, low, high);
  if (members.empty()) {
    st.SkipWithError("no members of these methods under SETUP_FIXTURES_DIR");
    return;
  }
  auto state = std::make_unique<decode::TUnZipState>();
  MemoryHost host;
  // Summed over every iteration, so it is already the total that SetBytesProcessed expects.
  int64_t bytes = 0;
  for (auto _ : st) {
    for (const auto& m : members) {
      DecodeOne(*state, host, m.data.data(), m.data.size(), m.method, m.flags, m.size);
      bytes += m.size;
    }
  }
  st.SetBytesProcessed(bytes);
  st.counters["members"] = double(members.size());
}
void Fixtures_Shrink(benchmark::State& st) {
  // ZIP method 1 is shrink, 2 to 5 are reduce with its four compression factors, and 6 is implode.
  DecodeFixtures(st, 1, 1);
}
void Fixtures_Reduce(benchmark::State& st) {
  DecodeFixtures(st, 2, 5);
}
void Fixtures_Implode(benchmark::State& st) {
  DecodeFixtures(st, 6, 6);
}

}  // namespace

// MinTime(3) repeats each deflate benchmark for at least 3 seconds; PairedRatio instead runs
// exactly 15 iterations, each decoding the stream twice.
BENCHMARK(Inflate_Ours)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(Inflate_PairedRatio)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(Inflate_LibdeflateAlone)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(Inflate_LibdeflateWithCrc)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(Crc32_Sliced)->Unit(benchmark::kMicrosecond);
BENCHMARK(Crc32_ByteStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(Crc32_Libdeflate)->Unit(benchmark::kMicrosecond);
BENCHMARK(Decrypt_DecryptBuffer)->Unit(benchmark::kMicrosecond);
BENCHMARK(Decrypt_SerialBound)->Unit(benchmark::kMicrosecond);
BENCHMARK(Fixtures_Shrink)->Unit(benchmark::kMicrosecond);
BENCHMARK(Fixtures_Reduce)->Unit(benchmark::kMicrosecond);
BENCHMARK(Fixtures_Implode)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
