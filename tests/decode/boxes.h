// The message boxes the decoders may show, answered by the test: each expected box must be
// the next one shown (a plain box with this caption and text, answered OK).
#pragma once

#include <string>
#include <vector>

namespace decode_test {

void ResetBoxes();
void ExpectPlainBox(const std::string& caption, const std::string& text);
// Expected boxes that were not shown, and boxes shown that nobody expected.
std::vector<std::string> BoxProblems();

}  // namespace decode_test
