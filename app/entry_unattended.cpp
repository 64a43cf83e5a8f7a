// The setup without a display: the front end on the headless toolkit and the POSIX sandbox
// (drive C: is SETUP_SANDBOX), for scripted runs and the installation benchmark. Nobody is
// there to answer, so every box is printed and answered as a run that nobody watches answers
// it (the retry box "Повтор" at most five times, then "Далее"; any other box its first
// button), and every dialog is cancelled; with [Main] AutoRun=1 the installation starts by
// itself. When the program would wait for a user that never comes, it ends.
//
// The command line is the setup's (app/commandline.h): `setup /VERYSILENT /LOG=...` runs as
// setup.exe would. Each form that would appear on a screen is printed as it is shown
// ("(window shown: InstF1)"), so scripts see which windows a mode shows.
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

// The progress log's file, or nullptr.
std::FILE* progressLog = nullptr;

void LogProgress(const toolkit::TProgressBar& bar) {
  static const auto start = std::chrono::steady_clock::now();
  static int lastPosition = -1;
  if (bar.Position() == lastPosition) return;
  lastPosition = bar.Position();
  const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  std::fprintf(progressLog, "%lld %d %d\n", static_cast<long long>(elapsed.count()), bar.Position(),
               bar.Max());
  std::fflush(progressLog);
}

void WatchControls() {
  hl::SetChangeObserver([](toolkit::TControl& control, toolkit::TChange what) {
    if (what == toolkit::TChange::Visible && control.Visible()) {
      if (const auto* form = dynamic_cast<const toolkit::TForm*>(&control)) {
        std::printf("(window shown: %s)\n", form->Name.c_str());
        std::fflush(stdout);
      }
    }
    const auto* bar = dynamic_cast<const toolkit::TProgressBar*>(&control);
    if (progressLog != nullptr && bar != nullptr && what == toolkit::TChange::State)
      LogProgress(*bar);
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
  if (const char* file = std::getenv("SETUP_PROGRESS_LOG")) progressLog = std::fopen(file, "a");
  WatchControls();
  static engine::BoxPolicy policy;
  toolkit::SetBoxAnswerer(
      [](const toolkit::BoxQuestion& box) { return policy.Answer(box.text, box.buttons); });
  // Boxes are answered by the policy of a run that nobody watches (engine/boxpolicy.h);
  // dialogs, which it does not see, are cancelled.
  hl::SetBoxHandler([](const hl::BoxInfo& box) -> hl::BoxAnswer {
    PrintBox(box.caption, box.text, toolkit::ModalResult::Cancel);
    return toolkit::ModalResult::Cancel;
  });
  try {
    return app::RunSetup([](const toolkit::BoxQuestion& box, toolkit::ModalResult answer) {
      PrintBox(box.caption, box.text, answer);
    });
  } catch (const hl::TestFailure&) {
    std::printf("setup: nothing is left to do without a user; the program ends.\n");
    return static_cast<int>(engine::Outcome);
  }
}
