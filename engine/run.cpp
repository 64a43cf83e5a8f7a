// The installation run: preparation, the volume loop, and the rollback.
//
// FormShow does the whole run inside the window's activation event: the descriptor's
// placeholders, the plan (handed over by the install action's checks), the journal, the
// run's folders, the self copy and the uninstall list's first lines, then every volume
// extracted into the staging folder (each member placed by its end-of-member event), then
// the completion. Every volume must extract whole: a member that fails (the component's
// skip, CRC and password events, or fewer members reported than the catalogue has files)
// ends the run in the rollback, whatever its position.
//
// Nothing changes on the disk before the journal has said it will (journal.h): the
// rollback is the recovery of the run from its own journal, the same steps that finish a
// run that was killed.
#include <algorithm>

#include "engine/decisions.h"
#include "engine/descriptor.h"
#include "engine/fileops.h"
#include "engine/installlog.h"
#include "engine/mainstu3.h"
#include "engine/outcome.h"
#include "engine/ownnames.h"
#include "engine/recovery.h"
#include "engine/runchecks.h"
#include "platform/exceptions.h"
#include "platform/platform.h"
#include "platform/winpath.h"
#include "toolkit/dialogs.h"

namespace engine {

using namespace toolkit;
using platform::FsError;

int32_t CurrentVolume = 0;
RunOutcome Outcome = RunOutcome::Left;

void TInstF3::FormShow(TObject*) {
  // The run happens once, whatever raises the activation event again (a box closing, the
  // user switching windows) while it goes on.
  if (runStarted_) return;
  runStarted_ = true;
  running_ = true;
  // Log-off and shutdown wait until the run has ended, where Windows lets a program ask.
  Application->BlockSessionEnd(SessionEndReason());
  ProcessMessages();
  RunFailure failure;
  try {
    PrepareRun();
    for (int volume = 1; volume <= Descriptor.VolumeCount; ++volume) ExtractVolume(volume);
    FinishInstallation();
  } catch (const std::exception& e) {
    if (!Application->CanHandle(e)) throw;
    // Any error before the completion has written the uninstall data ends in the rollback.
    failure = FailureOf(e, std::max(CurrentVolume, 1));
  }
  if (!Completed) RollBack(failure);
  running_ = false;
  Application->AllowSessionEnd();
  Application->Terminate();
}

void TInstF3::ExpandPlaceholders() {
  SetupDescriptor& d = Descriptor;
  d.SetupProgram = ExpandInstallDir(d.SetupProgram);
  d.SetupWorkDir = ExpandInstallDir(d.SetupWorkDir);
  // "%STARTDIR%" is understood only in the settings file's parameters, which replace the
  // compiled-in ones when they say anything.
  d.ParamsSetting = Trim(ExpandStartDir(ExpandInstallDir(d.ParamsSetting)));
  d.SetupParams = d.ParamsSetting.empty() ? ExpandInstallDir(d.SetupParams) : d.ParamsSetting;
  for (int i = 0; i < d.CreatedDirCount; ++i) d.CreatedDirs[i] = ExpandInstallDir(d.CreatedDirs[i]);
  for (int i = 0; i < d.LinkCount; ++i) {
    TLink& link = d.Links[i];
    link.Target = ExpandInstallDir(link.Target);
    link.Arguments = ExpandInstallDir(link.Arguments);
    link.WorkDir = ExpandInstallDir(link.WorkDir);
    link.Folder = ExpandInstallDir(link.Folder);
  }
  for (int i = 0; i < d.FileExtCount; ++i)
    d.FileExts[i].Folder = ExpandInstallDir(d.FileExts[i].Folder);
}

void TInstF3::PrepareRun() {
  const SetupDescriptor& d = Descriptor;
  ExpandPlaceholders();
  UnZipper1->Password = d.ArchivePassword;
  ProgressBar1->SetPosition(0);
  ProgressBar1->SetMax(d.VolumeCount * 100 + d.LinkCount * 5);
  NotUpdatedFiles.clear();
  NotCreatedFiles.clear();
  NotCreatedLinks.clear();
  NotRecordedFiles.clear();
  GroupError.clear();
  Completed = false;
  CurrentVolume = 0;
  if (Folders.installDir.empty()) Folders = ChooseRunFolders(d.InstallDir, d.SystemDir);
  if (Plan.volumes.empty()) {
    Plan = MakeRunPlan(ReadCatalogues(), Folders);
    CheckPlan(Plan, Folders);
  }
  StageDir = Folders.stagingDir;
  InstallLog::Write("Установка в \"" + d.InstallDir + "\", распаковка в \"" + StageDir + "\"");
  StartJournal();
  CreateRunFolders();
  UnZipper1->SetDestDir(StagedMembersDir(Folders));
  CopySelf();
  UninstallList = {UninstallHeader()};
  for (int i = 0; i < d.UninstallExtraCount; ++i)
    UninstallList.push_back(ExpandInstallDir(d.UninstallExtras[i]));
}

// The journal goes first: the registry value that finds it, then the journal with the
// folders the run is about to make, on the disk before the first of them is made.
void TInstF3::StartJournal() {
  const SetupDescriptor& d = Descriptor;
  const std::string path = winpath::Join(d.InstallDir, own::kJournalFile);
  platform::RegWriteLocalMachine32(own::SetupKey(), std::string(own::kPendingRunValue), path);
  FsError error = FsError::None;
  journal_ = JournalWriter::Create(path, &error);
  if (!journal_) {
    platform::RegDeleteLocalMachine32(own::SetupKey(), std::string(own::kPendingRunValue));
    Fail(RunFailure::Cause::CannotWriteFile, path, error);
  }
  journal_->Add(JournalRecord::Kind::InstallDir, d.InstallDir);
  if (InstallDirMade) journal_->Add(JournalRecord::Kind::InstallDirMade, d.InstallDir);
  journal_->Add(JournalRecord::Kind::Staging, StageDir);
  for (int i = 0; i < d.CreatedDirCount; ++i) AnnounceFolder(d.InstallDir, d.CreatedDirs[i]);
  AnnounceFolder(d.InstallDir, winpath::Join(d.InstallDir, own::kUninstallFolder));
  FlushJournal();
}

void TInstF3::FlushJournal() {
  if (journal_ && !journal_->Flush()) {
    // Nothing of what the records announce has happened yet.
    Fail(RunFailure::Cause::CannotWriteFile, journal_->Path(), journal_->LastError());
  }
}

void TInstF3::CreateRunFolders() {
  const SetupDescriptor& d = Descriptor;
  // The descriptor's folders: a failure is not the run's end (a file that needs one
  // reports itself).
  for (int i = 0; i < d.CreatedDirCount; ++i) {
    if (!platform::DirectoryExists(d.CreatedDirs[i]))
      platform::ForceDirectories(d.CreatedDirs[i]);
  }
  for (const std::string& folder :
       {winpath::Join(d.InstallDir, own::kUninstallFolder), StageDir, StagedMembersDir(Folders)}) {
    if (platform::DirectoryExists(folder)) continue;
    const FsError error = platform::CreateDirectory(folder);
    if (error != FsError::None) Fail(RunFailure::Cause::CannotMakeFolder, folder, error);
  }
}

// The setup program's own file, placed by the completion like a top-level member.
void TInstF3::CopySelf() {
  const std::string& name = Descriptor.SelfCopyName;
  if (name.empty()) return;
  const std::string copy = StageDir + "\\" + name;
  platform::ForceDirectories(winpath::FolderOf(copy));  // a name may hold a folder
  platform::CopyFile(platform::ProgramPath(), copy, false);
  ClearReadOnly(copy);
}

void TInstF3::ExtractVolume(int volume) {
  const SetupDescriptor& d = Descriptor;
  const VolumePlan& plan = Plan.volumes.at(static_cast<size_t>(volume - 1));
  CurrentVolume = volume;
  const std::string file = d.SourceDir + "\\" + d.ArchiveName + VolumeSuffix(volume);
  InstallLog::Write("Том " + std::to_string(volume) + ": \"" + file +
                    "\", файлов: " + std::to_string(plan.files.size()));
  Announce(plan.files);
  UnZipper1->SetZipName(file);
  membersPlaced_ = 0;
  UnZipper1->UnZip();
  // The volume's lines reach the file before the next volume starts.
  InstallLog::Flush();
  // Every file of the catalogue must have come out and been placed, even if some way of
  // failing went without an event.
  const int files = static_cast<int>(plan.files.size());
  if (membersPlaced_ != files) {
    RunFailure failure;
    failure.volume = volume;
    throw ERunFailed(failure);
  }
}

void TInstF3::UnZipper1TotalPercentDone(archive::TUnZipper&, int percent) {
  ProgressBar1->SetPosition((CurrentVolume - 1) * 100 + percent);
}

void TInstF3::UnZipper1SkippingFile(archive::TUnZipper& sender, archive::TSkipReason reason,
                                    const std::string& fName, int fileIndex) {
  RunFailure failure;
  failure.volume = CurrentVolume;
  switch (reason) {
    case archive::srPathTooLong:
      failure.cause = RunFailure::Cause::PathTooLong;
      failure.path = fName;
      break;
    case archive::srUnsafeName:
    case archive::srLinkInPath:
      failure.cause = RunFailure::Cause::MemberRefused;
      failure.member = sender.FullName(fileIndex);
      break;
    default:
      break;  // damaged data
  }
  throw ERunFailed(failure);
}

void TInstF3::UnZipper1BadCRC(archive::TUnZipper&, uint32_t, uint32_t, int) {
  RunFailure failure;
  failure.volume = CurrentVolume;
  throw ERunFailed(failure);
}

void TInstF3::UnZipper1BadPassword(archive::TUnZipper&, int, std::string&) {
  RunFailure failure;
  failure.volume = CurrentVolume;
  throw ERunFailed(failure);
}

void TInstF3::RollBack(const RunFailure& failure) {
  // Undo what the journal says the run did, as a recovery of a run that cannot go on.
  std::optional<RecoveryResult> undone;
  if (journal_) {
    journal_->Add(JournalRecord::Kind::Abandon, journal_->Path());
    journal_->Flush();
    const std::string path = journal_->Path();
    journal_.reset();
    undone = RecoverRun(path);
    if (undone->outcome == RecoveryResult::Outcome::RolledBack)
      platform::RegDeleteLocalMachine32(own::SetupKey(), std::string(own::kPendingRunValue));
  }
  UninstallList.clear();

  uint64_t neededMB = 0, freeMB = 0;
  if (failure.cause == RunFailure::Cause::DiskFull) {
    const std::string drive = DriveOf(failure.path.empty() ? Folders.installDir : failure.path);
    for (const SpaceNeed& need : SpaceNeeds(Plan, Folders)) {
      if (!platform::AnsiSameText(need.drive, drive)) continue;
      neededMB = MegabytesUp(need.bytes);
      if (const auto space = platform::GetDiskSpace(need.folder))
        freeMB = MegabytesDown(space->freeBytes);
    }
  }
  RunFailure shown = failure;
  if (shown.cause == RunFailure::Cause::DiskFull && shown.path.empty()) shown.path = Folders.installDir;
  InstallLog::Write(undone && undone->outcome == RecoveryResult::Outcome::Failed
                        ? "Установка не удалась; сделанные изменения отменены не полностью"
                        : "Установка не удалась; сделанные изменения отменены");
  MessageDlg(RunFailureText(shown, neededMB, freeMB), MsgKind::Error, mbOK);
  Outcome = RunOutcome::RolledBack;
  if (undone && undone->outcome == RecoveryResult::Outcome::Failed) {
    // The journal stays: the next start of the setup tries again.
    MessageDlg(RecoveryFailedText(undone->failedPaths), MsgKind::Error, mbOK);
    Outcome = RunOutcome::RecoveryFailed;
  }
  Application->Terminate();
}

void TInstF3::Fail(RunFailure::Cause cause, const std::string& path, FsError error) {
  RunFailure failure;
  failure.cause = error == FsError::DiskFull ? RunFailure::Cause::DiskFull
                  : error == FsError::TooLong ? RunFailure::Cause::PathTooLong
                                              : cause;
  failure.volume = std::max(CurrentVolume, 1);
  failure.path = path;
  failure.error = error;
  throw ERunFailed(failure);
}

}  // namespace engine
