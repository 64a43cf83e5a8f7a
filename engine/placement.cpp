// File placement: each extracted member goes from the staging folder to its place as soon
// as it is out: into the installation folder under its stored path, or, under "SYSTEM\",
// into the system folder when it is newer than the file there.
//
// Before a volume is extracted, the journal learns every target it will place and whether
// a file is there (Announce); the run then places without writing to the journal again.
// A file reaches its place only by a rename of a complete file on its volume:
// - in the installation folder, a file of an earlier installation steps aside into the
//   backup folder, at the path that mirrors its place, and the staged file is renamed into
//   its place;
// - in the system folder, the new file is copied beside its place under a temporary name,
//   the earlier file is renamed beside itself (a loaded DLL may be renamed, never deleted),
//   and the copy is renamed into the free place.
// If the new file cannot take its place, the earlier one goes back at once; the rollback
// puts back every one of them, and the completion deletes them once the run has committed.
#include "engine/decisions.h"
#include "engine/descriptor.h"
#include "engine/fileops.h"
#include "engine/installlog.h"
#include "engine/mainstu3.h"
#include "engine/ownnames.h"
#include "platform/exceptions.h"
#include "platform/platform.h"
#include "platform/winpath.h"
#include "toolkit/dialogs.h"

namespace engine {

using namespace toolkit;
using platform::FsError;
using Kind = JournalRecord::Kind;

namespace {

std::string Upper(const std::string& path) {
  return platform::AnsiUpper(path);
}

// One line of the installation log about a file: "Помещён "C:\x\y"", "Оставлен "...": why".
void LogFile(const char* what, const std::string& path, const char* why = nullptr) {
  std::string line = std::string(what) + " \"" + path + "\"";
  if (why != nullptr) line.append(": ").append(why);
  InstallLog::Write(line);
}

// A failure that ends the run rather than one file: no room, or a path Windows refuses.
bool EndsTheRun(FsError error) {
  return error == FsError::DiskFull || error == FsError::TooLong;
}

}  // namespace

void TInstF3::UnZipper1EndUnZip(archive::TUnZipper& sender, int fileIndex,
                                const std::string& fName) {
  Label1->SetCaption(Descriptor.InstallCaption + ": копирование файлов...");
  ++membersPlaced_;
  const auto& files = Plan.volumes.at(static_cast<size_t>(CurrentVolume - 1)).files;
  const auto member = std::lower_bound(
      files.begin(), files.end(), fileIndex,
      [](const PlannedMember& m, int index) { return m.index < index; });
  if (member == files.end() || member->index != fileIndex) {
    PlaceOne(sender.FullName(fileIndex), false, fName);  // a catalogue that changed under the run
    return;
  }
  PlaceMember(*member, fName);
}

void TInstF3::PlaceFile(const std::string& path) {
  PlaceOne(path, false, StageDir + "\\" + path);
}

// The setup's own copy (the descriptor's SelfCopyName) may go where no member may, the
// uninstall folder among them; it is still kept inside the installation folder.
void TInstF3::PlaceSelfCopy() {
  PlaceOne(Descriptor.SelfCopyName, true, StageDir + "\\" + Descriptor.SelfCopyName);
}

void TInstF3::PlaceOne(const std::string& path, bool ownFile, const std::string& source) {
  const RunPlan single = MakeRunPlan({{{path, false, 0, 0}}}, Folders);
  PlannedMember member = single.volumes[0].files[0];
  if (ownFile && member.refused == Refusal::OwnFolder) member.refused = Refusal::None;
  if (member.refused != Refusal::None) {
    RunFailure failure;
    failure.cause = RunFailure::Cause::MemberRefused;
    failure.volume = std::max(CurrentVolume, 1);
    failure.member = path;
    throw ERunFailed(failure);
  }
  Announce({member});
  PlaceMember(member, source);
}

// The journal learns the volume's targets before any of them is touched: for each, whether
// the run replaces a file there (its backup then waits at the mirror path, or beside it in
// the system folder) or places a new one, and the folders the run makes for them.
void TInstF3::Announce(const std::vector<PlannedMember>& members) {
  if (!journal_) return;
  for (const PlannedMember& member : members) {
    if (!member.Placed()) continue;
    const std::string& root = member.system ? Folders.systemDir : Folders.installDir;
    const std::string folder = winpath::FolderOf(member.target);
    AnnounceFolder(root, folder);
    const std::string key = Upper(member.target);
    if (announcedTargets_.count(key)) continue;
    // A folder the run makes holds nothing but what the run places in it.
    const bool there = placedTargets_.count(key) == 0 && !announcedFolders_.count(Upper(folder)) &&
                       platform::FileOrLinkExists(member.target);
    announcedTargets_[key] = there;
    if (member.system)
      journal_->Add(there ? Kind::ReplacedSystemFile : Kind::NewSystemFile, member.target);
    else if (!(member.preserved && there))
      journal_->Add(there ? Kind::ReplacedFile : Kind::NewFile, member.target);
  }
  FlushJournal();
}

// The folders from the first one missing down to `folder`, outermost first, as folders the
// run makes (removed by the rollback when empty); true when there were any.
bool TInstF3::AnnounceFolder(const std::string& root, const std::string& folder) {
  std::vector<std::string> missing;  // innermost first
  for (std::string f = folder; !f.empty() && !winpath::IsDriveRoot(f) &&
                               !announcedFolders_.count(Upper(f)) &&
                               !platform::DirectoryExists(f);
       f = winpath::FolderOf(f)) {
    missing.push_back(f);
    if (platform::AnsiSameText(f, root)) break;
  }
  for (auto f = missing.rbegin(); f != missing.rend(); ++f) {
    announcedFolders_.insert(Upper(*f));
    if (journal_) journal_->Add(Kind::Folder, *f);
  }
  return !missing.empty();
}

void TInstF3::PlaceMember(const PlannedMember& member, const std::string& source) {
  if (member.skipped) {
    LogFile("Пропущен", member.path, "каталог не устанавливается");
    // Staged under its file name alone, it would stand in the way of a later member of
    // that name (a read-only one would refuse it).
    DropStaged(source);
    return;
  }
  if (member.baseFile) {
    // A file of the base product (the pupils' results among them) is never replaced or
    // recorded: removing the add-on must not take it.
    LogFile("Оставлен", member.target, "файл базового варианта");
    DropStaged(source);
    return;
  }
  const SetupDescriptor& d = Descriptor;
  const std::string& root = member.system ? d.SystemDir : d.InstallDir;
  const std::string folder = winpath::FolderOf(member.target);
  // Nothing is written through a link or junction among the folders below the
  // installation or system folder: another user could steer the setup anywhere with one.
  if (!IsLinkFreeBelow(root, member.target, &checkedFolders_)) {
    RunFailure failure;
    failure.cause = RunFailure::Cause::MemberRefused;
    failure.volume = member.volume;
    failure.member = member.path;
    throw ERunFailed(failure);
  }
  if (member.system && platform::FileExists(member.target)) {
    // Only a strictly newer file replaces a system file; the new one is dropped.
    const auto sourceTime = platform::GetLastWriteTime(source);
    const auto targetTime = platform::GetLastWriteTime(member.target);
    if (!sourceTime || !targetTime || !IsNewer(*sourceTime, *targetTime)) {
      LogFile("Оставлен", member.target, "не старше файла тома");
      DropStaged(source);
      return;
    }
  }
  CreateTargetFolder(root, folder);

  const bool placed = member.system ? PlaceSystemFile(member, source)
                                    : PlaceInstallFile(member, source, false);
  if (!placed) LogFile("Не удалось установить", member.target);
  if (placed && !member.system) UninstallList.push_back(member.target);
}

// A file of the installation folder; false when it was not placed (reported, the staged
// copy gone). A preserved file that is there is kept, and still recorded (true).
//
// Where the journal's look before the volume found nothing, the place is not looked at
// again (`look` false): the staged file is moved in, and a file or folder change that came
// since makes the move fail, after which the placement is made again with the looks.
bool TInstF3::PlaceInstallFile(const PlannedMember& member, const std::string& source, bool look) {
  const std::string& target = member.target;
  const std::string key = Upper(target);
  const bool ownCopy = placedTargets_.count(key) != 0;
  const auto announced = announcedTargets_.find(key);
  const bool assumedFree = !look && !ownCopy && announced != announcedTargets_.end() &&
                           !announced->second;
  const bool there = ownCopy || (!assumedFree && platform::FileOrLinkExists(target));
  if (member.preserved && !ownCopy && there) {
    LogFile("Оставлен", target, "сохраняемый файл");
    DropStaged(source);  // a preserved file keeps its contents and is still recorded
    return true;
  }
  std::string backup;
  if (ownCopy) {
    // This run's own earlier copy (a member stored twice): nothing to keep.
    if (!Retrying(target, [&] { return ForceDelete(target); })) {
      if (EndsTheRun(retryError_)) Fail(RunFailure::Cause::CannotWriteFile, target, retryError_);
      (member.preserved ? NotCreatedFiles : NotUpdatedFiles) += FailureEntry(target);
      DropStaged(source);
      return false;
    }
  } else if (there) {
    // The earlier file (or a link where the file goes, as an entry) steps aside.
    backup = BackupPlace(member.path);
    if (!Retrying(target, [&] { return platform::MoveFile(target, backup); })) {
      if (EndsTheRun(retryError_)) Fail(RunFailure::Cause::CannotWriteFile, backup, retryError_);
      NotUpdatedFiles += FailureEntry(target);
      DropStaged(source);
      return false;
    }
  }

  // Through the handle that wrote the staged file, when it is the member just extracted.
  const FsError error = UnZipper1->MoveFinishedFile(source, target);
  if (error == FsError::None) {
    LogFile(backup.empty() && placedTargets_.count(key) == 0 ? "Помещён" : "Заменён", target);
    placedTargets_.insert(key);
    return true;
  }
  if (assumedFree && (error == FsError::AlreadyExists || error == FsError::PathNotFound)) {
    const std::string folder = winpath::FolderOf(target);
    existingFolders_.erase(Upper(folder));
    CreateTargetFolder(Descriptor.InstallDir, folder);
    return PlaceInstallFile(member, source, true);
  }
  // The new file could not take the place: the earlier one goes back to it.
  if (backup.empty()) {
    (member.preserved ? NotCreatedFiles : NotUpdatedFiles) += FailureEntry(target);
  } else if (Retrying(target, [&] { return platform::MoveFile(backup, target); })) {
    NotUpdatedFiles += FailureEntry(target);
  } else {
    NotCreatedFiles += FailureEntry(target);  // it waits in the backup folder
  }
  DropStaged(source);
  if (EndsTheRun(error)) Fail(RunFailure::Cause::CannotWriteFile, target, error);
  return false;
}

// A file of the system folder: copied beside its place (a new file of that folder, with the
// folder's permissions), the earlier one renamed beside itself, the copy renamed in.
bool TInstF3::PlaceSystemFile(const PlannedMember& member, const std::string& source) {
  const std::string& target = member.target;
  const std::string fresh = target + std::string(own::kSystemNewSuffix);
  const std::string aside = target + std::string(own::kSystemBackupSuffix);
  UnZipper1->CloseFinishedFile();  // copied, not moved
  if (platform::FileOrLinkExists(fresh)) ForceDelete(fresh);
  FsError error = platform::CopyFile(source, fresh, true);
  if (error != FsError::None) {
    ForceDelete(fresh);
    if (EndsTheRun(error)) Fail(RunFailure::Cause::CannotWriteFile, fresh, error);
    NotUpdatedFiles += FailureEntry(target);
    DropStaged(source);
    return false;
  }
  bool movedAside = false;
  if (platform::FileOrLinkExists(target)) {
    if (platform::FileOrLinkExists(aside)) ForceDelete(aside);  // left by an earlier setup
    if (!Retrying(target, [&] { return platform::MoveFile(target, aside); })) {
      ForceDelete(fresh);
      NotUpdatedFiles += FailureEntry(target);
      DropStaged(source);
      return false;
    }
    movedAside = true;
  }
  error = platform::MoveFile(fresh, target);
  if (error != FsError::None) {
    ForceDelete(fresh);
    if (movedAside && platform::MoveFile(aside, target) != FsError::None)
      NotCreatedFiles += FailureEntry(target);  // it waits beside its place
    else
      NotUpdatedFiles += FailureEntry(target);
    DropStaged(source);
    return false;
  }
  LogFile(movedAside ? "Заменён" : "Помещён", target);
  placedTargets_.insert(Upper(target));
  DropStaged(source);
  return true;
}

// A staged file that is not placed goes; the extracted member's file is closed first.
void TInstF3::DropStaged(const std::string& source) {
  UnZipper1->CloseFinishedFile();
  ForceDelete(source);
}

// Where an earlier file of the installation folder waits: the backup folder (made on the
// first replacement, tried once per run) at the path that mirrors its place.
std::string TInstF3::BackupPlace(const std::string& path) {
  if (backupDir_.empty()) {
    if (backupDirTried_) Fail(RunFailure::Cause::CannotMakeFolder, Folders.backupDir, FsError::Other);
    backupDirTried_ = true;
    journal_->Add(Kind::Backups, Folders.backupDir);
    FlushJournal();
    const FsError error = platform::CreateDirectory(Folders.backupDir);
    if (error != FsError::None) Fail(RunFailure::Cause::CannotMakeFolder, Folders.backupDir, error);
    backupDir_ = Folders.backupDir;
  }
  const std::string backup = backupDir_ + "\\" + path;
  const std::string folder = winpath::FolderOf(backup);
  if (!platform::DirectoryExists(folder)) {
    const FsError error = platform::ForceDirectories(folder);
    if (error != FsError::None) Fail(RunFailure::Cause::CannotMakeFolder, folder, error);
  }
  return backup;
}

// Tries `attempt` until it succeeds. Only a file held by another program (a sharing or lock
// violation) asks the user to close programs, through the retry box; false when the user
// gives up with "Далее" or the failure has another cause (kept in retryError_).
bool TInstF3::Retrying(const std::string& target, const std::function<FsError()>& attempt) {
  for (;;) {
    retryError_ = attempt();
    if (retryError_ == FsError::None) return true;
    if (retryError_ != FsError::InUse) return false;
    const ModalResult answer = MessageDlg(RetryBoxText(target), MsgKind::Warning, mbRetry | mbNext);
    // A box that an ending application closes at once would otherwise be asked forever.
    if (answer == ModalResult::Next || Application->Terminated()) return false;
  }
}

// Makes the target's missing folders (announced in the journal). A folder that cannot be
// made ends the run: the file could not be placed and the user should know why. Each
// folder is looked at once per run.
void TInstF3::CreateTargetFolder(const std::string& root, const std::string& folder) {
  if (folder.empty() || !existingFolders_.insert(Upper(folder)).second) return;
  // A folder the volume's announcement found missing is made without another look.
  if (!announcedFolders_.count(Upper(folder)) && platform::DirectoryExists(folder)) return;
  // A folder no volume announced (a member placed by hand) is announced now.
  if (AnnounceFolder(root, folder)) FlushJournal();
  const FsError error = platform::ForceDirectories(folder);
  if (error != FsError::None) Fail(RunFailure::Cause::CannotMakeFolder, folder, error);
  // The descriptor's list of created folders holds the file's own folder, in upper case.
  SetupDescriptor& d = Descriptor;
  const std::string upper = platform::AsciiUpper(folder);
  for (int i = 0; i < d.CreatedDirCount; ++i) {
    if (platform::AsciiUpper(d.CreatedDirs[i]) == upper) return;
  }
  if (d.CreatedDirCount < d.CreatedDirs.kCapacity) d.CreatedDirs[d.CreatedDirCount++] = upper;
}

}  // namespace engine
