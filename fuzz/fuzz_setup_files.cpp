// libFuzzer target: the setup's own readers of bytes that come from the disk or from its
// caller: the run journal, the settings file, the uninstall list and the command line.
//
// Input layout: [reader: byte 0] [the bytes the reader gets]
//   byte 0 % 4   0 journal, 1 settings file, 2 uninstall list, 3 command line
//   byte 0 & 4   journal only: each record line's CRC is made right before reading, so that
//                the fuzzer reaches the record parser (a random line almost never passes
//                its check)
// Sanitizers catch crashes and undefined behaviour; the checks below are what must hold
// for any input.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/commandline.h"
#include "decode/crc32.h"
#include "engine/decisions.h"
#include "engine/journal.h"
#include "platform/platform.h"

namespace {

void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz_setup_files: %s\n", what);
  std::abort();
}

// Writes each record line's CRC (the eight hexadecimal digits before the first blank) as
// the CRC-32 of the rest of the line.
std::string WithRightCrcs(std::string bytes) {
  size_t start = bytes.find('\n');
  while (start != std::string::npos && start + 1 < bytes.size()) {
    ++start;
    size_t end = bytes.find('\n', start);
    const size_t lineEnd = end == std::string::npos ? bytes.size() : end;
    size_t textEnd = lineEnd;
    if (textEnd > start && bytes[textEnd - 1] == '\r') --textEnd;
    if (textEnd - start >= 10 && bytes[start + 8] == ' ') {
      const uint32_t crc = ~decode::CrcUpdate(
          0xFFFFFFFFu, reinterpret_cast<const uint8_t*>(bytes.data() + start + 9),
          textEnd - start - 9);
      char digits[9];
      std::snprintf(digits, sizeof digits, "%08x", crc);
      bytes.replace(start, 8, digits, 8);
    }
    start = end;
  }
  return bytes;
}

void Journal(std::string bytes, bool rightCrcs) {
  if (rightCrcs) bytes = WithRightCrcs(std::move(bytes));
  const engine::JournalContents contents = engine::ParseJournal(bytes);
  using State = engine::JournalContents::State;
  Check(contents.state == State::Read || contents.state == State::Damaged ||
            contents.records.empty(),
        "records from a journal that was not read");
  for (const engine::JournalRecord& record : contents.records) {
    Check(engine::JournalKindFromWord(engine::JournalKindWord(record.kind)) == record.kind,
          "a record kind that does not name itself");
  }
}

void Settings(std::string_view bytes) {
  for (const char* key : {"InstallDir", "AutoRun", "1"}) {
    if (const auto value = platform::ProfileValue(bytes, "Main", key)) {
      Check(value->find('\n') == std::string::npos, "a value that runs over its line");
    }
    (void)platform::ProfileValue(bytes, "ExcludeDir", key);
  }
}

void UninstallList(std::string_view bytes) {
  const std::vector<std::string> earlier = engine::UninstallLines(bytes);
  const std::vector<std::string> merged =
      engine::MergeUninstallLists(earlier, {"header", "C:\\LM4\\new.txt"});
  Check(merged.size() >= earlier.size(), "a merge that lost lines of the earlier list");
  (void)engine::UninstallFileBytes(merged);
}

void CommandLine(std::string_view bytes) {
  const app::CommandLine parsed = app::ParseCommandLine(bytes);
  Check(!parsed.dir || !parsed.dir->empty(), "an empty /DIR taken as a folder");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0: Journal(std::string(bytes), (data[0] & 4) != 0); break;
    case 1: Settings(bytes); break;
    case 2: UninstallList(bytes); break;
    case 3: CommandLine(bytes); break;
  }
  return 0;
}
