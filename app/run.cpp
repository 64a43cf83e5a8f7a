#include "app/run.h"

#include <optional>

#include "app/commandline.h"
#include "app/texts_cmdline.h"
#include "engine/boxpolicy.h"
#include "engine/installlog.h"
#include "engine/outcome.h"
#include "front/mainstu1.h"
#include "platform/platform.h"
#include "platform/winpath.h"

namespace app {

namespace {

using engine::InstallLog;

front::StartOptions StartOptionsOf(const CommandLine& switches) {
  front::StartOptions options;
  using Silence = front::StartOptions::Silence;
  options.silence = switches.verySilent ? Silence::VerySilent
                    : switches.silent   ? Silence::Silent
                                        : Silence::None;
  options.installDir = switches.dir;
  options.allUsers = switches.allUsers;
  return options;
}

// The log's file: the one /LOG names (a relative name from the current folder), else the
// program's name and the time in the folder for temporary files.
std::string LogPath(const std::string& named, const std::string& program) {
  if (named.empty()) return InstallLog::DefaultPath(platform::TempDirectory(), program);
  return platform::FullPathName(named).value_or(named);
}

std::string OutcomeText(int code) {
  switch (static_cast<engine::RunOutcome>(code)) {
    case engine::RunOutcome::Installed:
      return "установка выполнена";
    case engine::RunOutcome::InstalledWithProblems:
      return "установка выполнена с проблемами (см. итоговое сообщение)";
    case engine::RunOutcome::RolledBack:
      return "установка не удалась, сделанные изменения отменены";
    case engine::RunOutcome::Left:
      return "выход из программы, ничего не установлено";
    case engine::RunOutcome::CheckFailed:
      return "проверка перед установкой не пройдена, ничего не изменено";
    case engine::RunOutcome::RecoveryFailed:
      return "не удалось отменить изменения прерванной установки";
    case engine::RunOutcome::AnotherSetupRunning:
      return "уже работает другая программа установки";
    case engine::RunOutcome::InvalidCommandLine:
      return "неверная командная строка";
  }
  return "";
}

// The last line of the log, written however the program ends (the run's outcome unless
// the program ended before it), and the log closed.
class LogEnd {
 public:
  ~LogEnd() {
    const int code = code_.value_or(static_cast<int>(engine::Outcome));
    InstallLog::Write(what_.empty() ? "Итог: " + OutcomeText(code) + "; код завершения " +
                                          std::to_string(code)
                                    : what_);
    InstallLog::Close();
  }
  int Ends(int code, std::string what = {}) {
    code_ = code;
    what_ = std::move(what);
    return code;
  }

 private:
  std::optional<int> code_;
  std::string what_;
};

}  // namespace

int RunSetup(const toolkit::BoxObserver& boxSeen) {
  const std::string commandLine = platform::CommandLine();
  const CommandLine switches = ParseCommandLine(commandLine);
  const std::string program = platform::ProgramPath();
  const front::Product& product = SetupProduct();

  if (switches.log) InstallLog::Open(LogPath(*switches.log, program));
  LogEnd logEnd;
  InstallLog::Write("Программа установки \"" + program + "\", версия " + product.Version);
  InstallLog::Write("Командная строка: " + commandLine);

  // Nobody answers a box that no person sees: the policy of a run that nobody watches
  // answers every one. Every box goes to the log with its answer.
  const bool policyAnswers = switches.suppressMsgBoxes || !platform::HasInteractiveDesktop();
  if (policyAnswers) {
    static engine::BoxPolicy policy;
    toolkit::SetBoxAnswerer(
        [](const toolkit::BoxQuestion& box) { return policy.Answer(box.text, box.buttons); });
  }
  toolkit::SetBoxObserver(
      [boxSeen, policyAnswers](const toolkit::BoxQuestion& box, toolkit::ModalResult answer) {
        InstallLog::Write("Сообщение \"" + box.caption + "\": " + box.text + " -> " +
                          engine::AnswerText(answer) + (policyAnswers ? " (ответ программы)" : ""));
        if (boxSeen) boxSeen(box, answer);
      });

  // The usage and an invalid command line come before anything else, the lock included.
  engine::SetupDescriptor names;
  if (product.AssignValues) product.AssignValues(names);
  const std::string programName = winpath::FileNameOf(program);
  if (switches.help) {
    toolkit::MessageDlg(UsageText({programName, names.ProductNounGen + " " + names.ProductName,
                                   winpath::FileNameOf(names.SetupProgram)}),
                        toolkit::MsgKind::Information, toolkit::mbOK);
    return logEnd.Ends(0, "Показана справка; код завершения 0");
  }
  if (!switches.unknown.empty()) {
    toolkit::MessageDlg(UnknownSwitchText(switches.unknown, programName), toolkit::MsgKind::Error,
                        toolkit::mbOK);
    return logEnd.Ends(static_cast<int>(engine::RunOutcome::InvalidCommandLine));
  }

  toolkit::Application->CreateForm<front::TInstF1>(program, product, StartOptionsOf(switches));
  toolkit::Application->Run();
  return static_cast<int>(engine::Outcome);
}

}  // namespace app
