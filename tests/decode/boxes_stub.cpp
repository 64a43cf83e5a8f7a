// Box expectations while the toolkit is not linked: this file supplies the toolkit's plain
// message box and checks each box against the queue of expected ones.
#include <deque>
#include <utility>

#include "tests/decode/boxes.h"
#include "toolkit/dialogs.h"

namespace decode_test {
namespace {
std::deque<std::pair<std::string, std::string>> g_expected;
std::vector<std::string> g_problems;
}  // namespace

void ResetBoxes() {
  g_expected.clear();
  g_problems.clear();
}

void ExpectPlainBox(const std::string& caption, const std::string& text) {
  g_expected.emplace_back(caption, text);
}

std::vector<std::string> BoxProblems() {
  std::vector<std::string> all = g_problems;
  for (const auto& [caption, text] : g_expected) all.push_back("not shown: " + caption + ": " + text);
  return all;
}

}  // namespace decode_test

namespace toolkit {

ModalResult MessageBox(const std::string& text, const std::string& caption, PlainButtons) {
  using namespace decode_test;
  if (g_expected.empty() || g_expected.front() != std::make_pair(caption, text)) {
    g_problems.push_back("unexpected: " + caption + ": " + text);
  } else {
    g_expected.pop_front();
  }
  return ModalResult::OK;
}

}  // namespace toolkit
