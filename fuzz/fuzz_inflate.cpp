// libFuzzer target: the inflate input layout of fuzz/harness.h.
#include <cstdio>
#include <cstdlib>

#include "fuzz/harness.h"

// Runs once before any input, so every message box raised during a run is answered OK rather than
// left waiting.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  decode_fuzz::AnswerBoxes();
  return 0;
}

// A failed check aborts, which libFuzzer treats as a crash and keeps the input; inputs under three
// bytes return "" and pass.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string problem = decode_fuzz::RunInput(decode_fuzz::Target::Inflate, data, size);
  if (!problem.empty()) {
    std::fprintf(stderr, "fuzz_inflate: %s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
