// Box expectations through the headless toolkit's driver.
#include "tests/decode/boxes.h"
#include "toolkit/headless/driver.h"

namespace decode_test {

void ResetBoxes() {
  toolkit::headless::Reset();
}

void ExpectPlainBox(const std::string& caption, const std::string& text) {
  toolkit::headless::ExpectBox(caption, text, toolkit::ModalResult::OK);
}

std::vector<std::string> BoxProblems() {
  return toolkit::headless::UnmetExpectations();
}

}  // namespace decode_test
