// The setup without a display: the front end on the headless toolkit and the POSIX sandbox
// (drive C: is SETUP_SANDBOX), for scripted runs and the installation benchmark. Nobody is
// there to answer, so every box is printed and answered with its default button and every
// dialog is cancelled; with [Main] AutoRun=1 the installation starts by itself. When the
// program would wait for a user that never comes, it ends.
//
// With SETUP_PROGRESS_LOG=FILE it appends each move of a progress bar to FILE as a line
// "MICROSECONDS POSITION MAX" (microseconds since the program started), for the
// installation benchmark's measure of how often the bar moves.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/run.h"
#include "engine/outcome.h"
#include "toolkit/headless/driver.h"
#include "toolkit/msgform.h"

namespace hl = toolkit::headless;

namespace {

// The first button of a box in the toolkit's order (OK, Да, Нет, Отмена, Повтор, Далее) is
// its default one.
hl::BoxAnswer DefaultAnswer(const hl::BoxInfo& box) {
  using toolkit::ModalResult;
  if (box.type != hl::BoxType::Message && box.type != hl::BoxType::Plain)
    return ModalResult::Cancel;
  const std::pair<unsigned, ModalResult> order[] = {
      {toolkit::mbOK, ModalResult::OK},       {toolkit::mbYes, ModalResult::Yes},
      {toolkit::mbNo, ModalResult::No},       {toolkit::mbCancel, ModalResult::Cancel},
      {toolkit::mbRetry, ModalResult::Retry}, {toolkit::mbNext, ModalResult::Next},
  };
  for (const auto& [bit, result] : order)
    if (box.buttons & bit) return result;
  return ModalResult::OK;
}

std::string ButtonText(toolkit::ModalResult result) {
  switch (result) {
    case toolkit::ModalResult::OK:
      return "OK";
    case toolkit::ModalResult::Yes:
      return "Да";
    case toolkit::ModalResult::No:
      return "Нет";
    case toolkit::ModalResult::Retry:
      return "Повтор";
    case toolkit::ModalResult::Next:
      return "Далее";
    default:
      return "Отмена";
  }
}

void LogProgress(const char* file) {
  static std::FILE* log = std::fopen(file, "a");
  if (log == nullptr) return;
  static const auto start = std::chrono::steady_clock::now();
  static int lastPosition = -1;
  hl::SetChangeObserver([](toolkit::TControl& control, toolkit::TChange what) {
    const auto* bar = dynamic_cast<const toolkit::TProgressBar*>(&control);
    if (bar == nullptr || what != toolkit::TChange::State || bar->Position() == lastPosition)
      return;
    lastPosition = bar->Position();
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    std::fprintf(log, "%lld %d %d\n", static_cast<long long>(elapsed.count()), bar->Position(),
                 bar->Max());
    std::fflush(log);
  });
}

// Box texts end their lines with CR LF; the terminal wants LF.
std::string TerminalText(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '\r') out += c;
  return out;
}

}  // namespace

int main() {
  if (const char* file = std::getenv("SETUP_PROGRESS_LOG")) LogProgress(file);
  hl::SetBoxHandler([](const hl::BoxInfo& box) {
    const hl::BoxAnswer answer = DefaultAnswer(box);
    std::printf("[%s] %s\n  -> %s\n", box.caption.c_str(), TerminalText(box.text).c_str(),
                ButtonText(answer.result).c_str());
    std::fflush(stdout);
    return answer;
  });
  try {
    return app::RunSetup();
  } catch (const hl::TestFailure&) {
    std::printf("setup: nothing is left to do without a user; the program ends.\n");
    return static_cast<int>(engine::Outcome);
  }
}
