// The harness shared by the fuzz targets and by the test that replays their regression
// files: runs one member through the entry decoder from memory and checks what must hold
// for any input (output never beyond the recorded size, blocks of 1 to 16000 bytes, the CRC
// of what was written equal to the computed one). Sanitizers catch the rest.
//
// Input layouts, by target:
//   shrink, inflate   [size: 3 bytes LE, at most 1 MiB] [member data]
//   reduce            [factor - 1: low 2 bits of byte 0] [size: 3 bytes] [member data]
//   implode           [flags: byte 0, bits 1 and 2] [size: 3 bytes] [member data]
//   member            [method] [flags] [size: 3 bytes] [password length n] [n bytes]
//                     [member data, with the 12-byte header when flags bit 0 is set]
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace decode_fuzz {

enum class Target { Shrink, Reduce, Implode, Inflate, Member };

// The target whose layout a name (as in fuzz/regressions/<name>/) stands for; false if none.
bool TargetByName(const std::string& name, Target& target);

// Runs one input; returns "" when every check held, else what went wrong.
std::string RunInput(Target target, const uint8_t* data, size_t size);

// Answers every message box (OK) for programs without a test driver.
void AnswerBoxes();

}  // namespace decode_fuzz
