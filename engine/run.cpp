// The installation run: preparation, the volume loop, and the rollback.
//
// FormShow does the whole run inside the window's activation event: the descriptor's
// placeholders, the run's folders, the self copy and the uninstall list's first lines, then
// every volume extracted into the staging folder (each member placed by its end-of-member
// event), then the completion. Every volume must extract whole: a member that fails (the
// component's skip, CRC and password events, or fewer members reported than the catalogue
// has files) ends the run in the rollback, whatever its position. The completion runs once
// the last volume has extracted whole, whatever its last catalogue entry is.
#include <algorithm>

#include "engine/decisions.h"
#include "engine/descriptor.h"
#include "engine/fileops.h"
#include "engine/mainstu3.h"
#include "engine/outcome.h"
#include "platform/exceptions.h"
#include "platform/platform.h"
#include "platform/winpath.h"
#include "toolkit/dialogs.h"

namespace engine {

using namespace toolkit;

int32_t CurrentVolume = 0;
RunOutcome Outcome = RunOutcome::Left;

namespace {

// A volume that did not extract whole.
class EVolumeFailed : public platform::Exception {
  using Exception::Exception;
};

}  // namespace

void TInstF3::FormShow(TObject*) {
  // The run happens once, whatever raises the activation event again (a box closing, the
  // user switching windows) while it goes on.
  if (runStarted_) return;
  runStarted_ = true;
  ProcessMessages();
  try {
    PrepareRun();
    for (int volume = 1; volume <= Descriptor.VolumeCount; ++volume) ExtractVolume(volume);
    FinishInstallation();
  } catch (const std::exception& e) {
    if (!Application->CanHandle(e)) throw;
    // Any error before the completion has written the uninstall data ends in the rollback.
  }
  if (!Completed) RollBack();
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
  GroupError.clear();
  Completed = false;
  CurrentVolume = 0;
  CreateRunFolders();
  UnZipper1->SetDestDir(StageDir);
  CopySelf();
  UninstallList = {UninstallHeader()};
  for (int i = 0; i < d.UninstallExtraCount; ++i)
    UninstallList.push_back(ExpandInstallDir(d.UninstallExtras[i]));
}

void TInstF3::CreateRunFolders() {
  const SetupDescriptor& d = Descriptor;
  for (int i = 0; i < d.CreatedDirCount; ++i) CreateTargetFolder(d.CreatedDirs[i]);

  const std::string uninst = d.InstallDir + "\\UNINST";
  if (!platform::DirectoryExists(uninst) &&
      platform::CreateDirectory(uninst) != platform::FsError::None)
    throw platform::EInOutError("Cannot create folder \"" + uninst + "\"");

  // The staging folder is one this run makes, so removing it takes nothing else: TEMP
  // itself when it is new, else a new folder inside the TEMP that is already there.
  const std::string temp = d.InstallDir + "\\TEMP";
  if (!platform::DirectoryExists(temp)) {
    if (platform::CreateDirectory(temp) != platform::FsError::None)
      throw platform::EInOutError("Cannot create folder \"" + temp + "\"");
    StageDir = temp;
    return;
  }
  for (int n = 1; n <= 1000; ++n) {
    const std::string stage = temp + "\\SETUP" + std::to_string(n);
    const platform::FsError error = platform::CreateDirectory(stage);
    if (error == platform::FsError::None) {
      StageDir = stage;
      return;
    }
    if (error != platform::FsError::AlreadyExists) break;
  }
  throw platform::EInOutError("Cannot create a staging folder in \"" + temp + "\"");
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
  UnZipper1->SetZipName(d.SourceDir + "\\" + d.ArchiveName + VolumeSuffix(volume));
  CurrentVolume = volume;
  membersPlaced_ = 0;
  UnZipper1->UnZip();
  // Every file of the catalogue must have come out and been placed, even if some way of
  // failing went without an event.
  int files = 0;
  for (int i = 0; i < UnZipper1->Count(); ++i) {
    if (!UnZipper1->Member(i).FileName().empty()) ++files;
  }
  if (membersPlaced_ != files)
    throw EVolumeFailed(std::to_string(files - membersPlaced_) + " member(s) did not extract");
}

void TInstF3::UnZipper1TotalPercentDone(archive::TUnZipper&, int percent) {
  ProgressBar1->SetPosition((CurrentVolume - 1) * 100 + percent);
}

void TInstF3::UnZipper1SkippingFile(archive::TUnZipper&, archive::TSkipReason reason,
                                    const std::string& fName, int) {
  throw EVolumeFailed(fName + ": " + archive::DescribeSkipReason(reason));
}

void TInstF3::UnZipper1BadCRC(archive::TUnZipper& sender, uint32_t, uint32_t, int fileIndex) {
  throw EVolumeFailed(sender.FullName(fileIndex) + ": CRC error");
}

void TInstF3::UnZipper1BadPassword(archive::TUnZipper& sender, int fileIndex, std::string&) {
  throw EVolumeFailed(sender.FullName(fileIndex) + ": wrong password");
}

// The staging folder is the run's own (TEMP when the run made it, else the run's folder
// inside TEMP), so removing it takes nothing that was there before.
void TInstF3::RemoveStage() {
  if (!StageDir.empty()) RemoveTree(StageDir);
}

void TInstF3::RollBack() {
  const SetupDescriptor& d = Descriptor;
  MessageDlg(RollBackText(std::max(CurrentVolume, 1)), MsgKind::Error, mbOK);
  // What this run made goes; preserved files it kept and the extra paths of the uninstall
  // list were there before and stay.
  for (auto file = createdFiles_.rbegin(); file != createdFiles_.rend(); ++file) ForceDelete(*file);
  createdFiles_.clear();
  bool allBack = true;
  for (Backup& backup : backups_) {
    if (backup.system && !backup.missing) continue;  // a system file that was placed stays
    if (platform::MoveFile(backup.copy, backup.target) != platform::FsError::None) allBack = false;
  }
  UninstallList.clear();
  RemoveStage();
  if (!backupDir_.empty() && allBack) RemoveTree(backupDir_);
  for (auto folder = createdFolders_.rbegin(); folder != createdFolders_.rend(); ++folder)
    platform::RemoveDirectory(*folder);
  // Four passes remove nested created folders whatever their order in the list.
  for (int pass = 0; pass < 4; ++pass) {
    for (int i = 0; i < d.CreatedDirCount; ++i) platform::RemoveDirectory(d.CreatedDirs[i]);
  }
  platform::RemoveDirectory(d.InstallDir);
  Outcome = RunOutcome::RolledBack;
  Application->Terminate();
}

}  // namespace engine
