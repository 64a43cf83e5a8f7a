// The POSIX backend's operation counter: the fault-injection hook of the crash tests. Every
// call that changes the file system or the registry passes one `Operation` before it makes
// its change; the count it keeps tells a harness how many such steps a run has, and
// SETUP_KILL_AT=N ends the process by SIGKILL just before the Nth, as a power cut or the
// task manager would, between two steps that each reached the disk whole.
//
// Environment, read when the program starts:
//   SETUP_KILL_AT=N           SIGKILL just before the Nth counted operation (N >= 1)
//   SETUP_COUNT_OPERATIONS=F  at a normal exit, the count is written to the host file F as
//                             one decimal line
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/posix/hostpath.h"
#include "platform/posix/sandbox.h"

namespace platform::posix {
namespace {

struct Counter {
  std::atomic<uint64_t> count{0};
  uint64_t killAt = 0;  // 0: never
  std::string countFile;
};

void WriteCountFile();

Counter& TheCounter() {
  static Counter* counter = [] {
    auto* c = new Counter;
    if (const char* at = std::getenv("SETUP_KILL_AT"); at && *at) {
      char* end = nullptr;
      const unsigned long long n = std::strtoull(at, &end, 10);
      if (end && *end == '\0') c->killAt = n;
    }
    if (const char* file = std::getenv("SETUP_COUNT_OPERATIONS"); file && *file) {
      c->countFile = file;
      std::atexit(WriteCountFile);
    }
    return c;
  }();
  return *counter;
}

void WriteCountFile() {
  const Counter& c = TheCounter();
  if (std::FILE* out = std::fopen(c.countFile.c_str(), "w")) {
    std::fprintf(out, "%llu\n", static_cast<unsigned long long>(c.count.load()));
    std::fclose(out);
  }
}

// Read at start-up, so that the count file is written also by a program that changes nothing.
[[maybe_unused]] const bool kCounterReady = (TheCounter(), true);

// Operations inside an operation (the file a shortcut is written to, the copy a move across
// file systems makes) are part of it and do not count again.
thread_local int depth = 0;

}  // namespace

Operation::Operation() {
  if (depth++ > 0) return;
  Counter& c = TheCounter();
  const uint64_t number = c.count.fetch_add(1) + 1;
  if (c.killAt != 0 && number == c.killAt) kill(getpid(), SIGKILL);
}

Operation::~Operation() {
  --depth;
}

uint64_t OperationCount() {
  return TheCounter().count.load();
}

}  // namespace platform::posix
