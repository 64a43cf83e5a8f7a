// The completion of a run whose volumes all extracted whole: the self copy, the staging
// folder removed, shell integration and the uninstall list, the report, the follow-up
// program, and the end of the application.
#include "engine/decisions.h"
#include "engine/descriptor.h"
#include "engine/fileops.h"
#include "engine/mainstu3.h"
#include "engine/outcome.h"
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
  if (!d.SelfCopyName.empty()) PlaceFile(d.SelfCopyName);
  RemoveStage();
  Label1->SetCaption(d.InstallCaption + ": создание ярлыков...");
  RegisterFileTypes();
  CreateProgramGroup();
  CreateShortcuts();
  WriteUninstallListFile();
  // From here on the run counts as completed whatever happens; the files it replaced are
  // no longer needed for a rollback.
  Completed = true;
  RemoveBackups();

  Label1->SetCaption(d.InstallCaption);
  Hide();
  const bool followUp =
      !d.SetupProgram.empty() && platform::FileExists(d.SetupProgram) && d.RunSetting;
  const Report report =
      ComposeReport({NotUpdatedFiles, NotCreatedFiles, NotCreatedLinks, GroupError, followUp});
  Outcome = report.problems ? RunOutcome::InstalledWithProblems : RunOutcome::Installed;
  if (report.problems || d.FinalMessageSetting) MessageDlg(report.text, MsgKind::Information, mbOK);
  if (!report.problems && followUp) RunProgram(d.SetupProgram, d.SetupParams, d.SetupWorkDir);
  Application->Terminate();
}

}  // namespace engine
