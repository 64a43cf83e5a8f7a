// The setup without a display: the front end on the headless toolkit and the POSIX sandbox
// (drive C: is SETUP_SANDBOX), for scripted runs and the installation benchmark. Nobody is
// there to answer, so every box is printed and answered as a run that nobody watches answers
// it (the retry box "Повтор" at most five times, then "Далее"; any other box its first
// button), and every dialog is cancelled; with [Main] AutoRun=1 the installation starts by
// itself. When the program would wait for a user that never comes, it ends.
//
// With SETUP_PROGRESS_LOG=FILE it appends each move of a progress bar to FILE as a line
// "MICROSECONDS POSITION MAX" (microseconds since the program started), for the
// installation benchmark's measure of how often the bar moves.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/run.h"
#include "engine/boxpolicy.h"
#include "engine/outcome.h"
#include "toolkit/headless/driver.h"
#include "toolkit/msgform.h"

namespace hl = toolkit::headless;

namespace {

// Dialogs are cancelled and the archive reader's own boxes get their first button; message
// boxes are answered by the policy of a run that nobody watches (engine/boxpolicy.h).
hl::BoxAnswer DefaultAnswer(const hl::BoxInfo& box) {
  if (box.type != hl::BoxType::Message && box.type != hl::BoxType::Plain)
    return toolkit::ModalResult::Cancel;
  return engine::FirstButton(box.buttons);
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

void PrintBox(const std::string& caption, const std::string& text, toolkit::ModalResult answer) {
  std::printf("[%s] %s\n  -> %s\n", caption.c_str(), TerminalText(text).c_str(),
              engine::AnswerText(answer).c_str());
  std::fflush(stdout);
}

}  // namespace

int main() {
  if (const char* file = std::getenv("SETUP_PROGRESS_LOG")) LogProgress(file);
  static engine::BoxPolicy policy;
  toolkit::SetBoxAnswerer([](const std::string& text, toolkit::MsgKind kind, unsigned buttons) {
    return policy.Answer(text, kind, buttons);
  });
  toolkit::SetBoxObserver(
      [](const std::string& text, toolkit::MsgKind kind, unsigned, toolkit::ModalResult answer) {
        PrintBox(toolkit::KindCaption(kind), text, answer);
      });
  hl::SetBoxHandler([](const hl::BoxInfo& box) {
    const hl::BoxAnswer answer = DefaultAnswer(box);
    PrintBox(box.caption, box.text, answer.result);
    return answer;
  });
  try {
    return app::RunSetup();
  } catch (const hl::TestFailure&) {
    std::printf("setup: nothing is left to do without a user; the program ends.\n");
    return static_cast<int>(engine::Outcome);
  }
}
