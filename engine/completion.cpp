// The completion of a run whose volumes all extracted whole: the self copy, the staging
// folder removed, shell integration and the uninstall list (the run's commit), the run's
// backups removed, the report, the follow-up program, and the end of the application.
#include "engine/decisions.h"
#include "engine/descriptor.h"
#include "engine/fileops.h"
#include "engine/installlog.h"
#include "engine/mainstu3.h"
#include "engine/outcome.h"
#include "engine/ownnames.h"
#include "engine/recovery.h"
#include "engine/shell.h"
#include "platform/platform.h"
#include "toolkit/dialogs.h"

namespace engine {

using namespace toolkit;

bool RunProgram(const std::string& fileName, const std::string& parameters,
                const std::string& directory) {
  return platform::ShellExecute(fileName, parameters, directory);
}

void TInstF3::FinishInstallation() {
  const SetupDescriptor& d = Descriptor;
  if (!d.SelfCopyName.empty()) PlaceSelfCopy();
  RemoveTree(StageDir);
  Label1->SetCaption(d.InstallCaption + ": создание ярлыков...");
  RegisterFileTypes();
  AnnounceShell();
  CreateProgramGroup();
  CreateShortcuts();
  WriteUninstallListFile();
  // From here on the run counts as completed whatever happens; the files it replaced are
  // no longer needed for a rollback.
  Completed = true;
  FinishCommittedRun();

  Label1->SetCaption(d.InstallCaption);
  Hide();
  for (const std::string& file : DeletedAtReboot)
    InstallLog::Write("Файл \"" + file + "\" будет удалён при перезагрузке: он используется");
  // A silent run starts no interactive program: its report does not announce one.
  const bool followUp = !d.SetupProgram.empty() && platform::FileExists(d.SetupProgram) &&
                        d.RunSetting && !d.SilentSetting;
  const Report report = ComposeReport(
      {NotUpdatedFiles, NotCreatedFiles, NotCreatedLinks, GroupError, followUp, NotRecordedFiles});
  Outcome = report.problems ? RunOutcome::InstalledWithProblems : RunOutcome::Installed;
  // Nobody watches a silent run: the report goes to the log alone.
  if (!d.SilentSetting && (report.problems || d.FinalMessageSetting)) {
    MessageDlg(report.text, MsgKind::Information, mbOK);
  } else {
    InstallLog::Write("Итоговое сообщение (не показано): " + report.text);
  }
  if (!report.problems && followUp) {
    InstallLog::Write("Запущена программа \"" + d.SetupProgram + "\"");
    RunProgram(d.SetupProgram, d.SetupParams, d.SetupWorkDir);
  } else if (d.SilentSetting && d.RunSetting && platform::FileExists(d.SetupProgram)) {
    InstallLog::Write("Программа \"" + d.SetupProgram +
                      "\" не запускалась (установка без окон): запустите её на этом компьютере "
                      "один раз от имени пользователя");
  }
  Application->Terminate();
}

// The committed run is finished as a recovery would finish it: the earlier files that were
// replaced go (a running program's at the next start of Windows), the backup folder goes,
// then the journal and the registry value that finds it.
void TInstF3::FinishCommittedRun() {
  const std::string path = journal_->Path();
  journal_.reset();
  const RecoveryResult finished = RecoverRun(path);
  DeletedAtReboot = finished.deletedAtReboot;
  // What could not be deleted stays named in the journal; the next start finishes it.
  if (finished.outcome == RecoveryResult::Outcome::RolledForward)
    platform::RegDeleteLocalMachine32(own::SetupKey(), std::string(own::kPendingRunValue));
}

}  // namespace engine
