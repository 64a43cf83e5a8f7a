// File placement: each extracted member goes from the staging folder to its place as soon
// as it is out: into the installation folder under its stored path, or, under "SYSTEM\",
// into the system folder when it is newer than the file there.
//
// A file of an earlier installation that a member replaces is moved aside into the run's
// backup folder (inside the installation folder, so on the same volume) rather than
// deleted: if the new file cannot take its place it goes back at once, and the rollback
// puts back every one of them. The completion deletes them.
#include "engine/decisions.h"
#include "engine/descriptor.h"
#include "engine/fileops.h"
#include "engine/mainstu3.h"
#include "platform/exceptions.h"
#include "platform/platform.h"
#include "platform/winpath.h"
#include "toolkit/dialogs.h"

namespace engine {

using namespace toolkit;
using platform::FsError;

namespace {

// Puts the staged file in its place. A system file is copied, so that it is a new file of
// the system folder with that folder's permissions (on one volume a move is a rename and
// would keep the staging folder's); the staged copy then goes.
FsError Put(const std::string& source, const std::string& target, bool system) {
  if (!system) return platform::MoveFile(source, target);
  const FsError error = platform::CopyFile(source, target, true);
  if (error == FsError::None) ForceDelete(source);
  return error;
}

}  // namespace

void TInstF3::UnZipper1EndUnZip(archive::TUnZipper& sender, int fileIndex, const std::string&) {
  Label1->SetCaption(Descriptor.InstallCaption + ": копирование файлов...");
  ++membersPlaced_;
  const std::string path = sender.FullName(fileIndex);
  PlaceFile(path);
  RemoveLeftStageFolders(winpath::FolderOf(path));
}

// The staging folders that the extraction has left behind go while the bar moves rather
// than all at once at the end (removing folders is slow on some disks): when a member
// comes out in another folder than the one before it, the earlier member's folders that
// the new one is not inside are removed if they are empty. What still holds a file stays
// for the completion, and the component makes a folder again if a later member needs it.
void TInstF3::RemoveLeftStageFolders(const std::string& folder) {
  const std::string current = platform::AnsiUpper(folder) + "\\";
  for (std::string left = lastStageFolder_; !left.empty(); left = winpath::FolderOf(left)) {
    if (current.starts_with(platform::AnsiUpper(left) + "\\")) break;
    if (platform::RemoveDirectory(StageDir + "\\" + left) != FsError::None) break;
  }
  lastStageFolder_ = folder;
}

void TInstF3::PlaceFile(const std::string& path) {
  const SetupDescriptor& d = Descriptor;
  if (IsSkipped(winpath::FolderOf(path))) return;  // it goes with the staging folder
  if (!IsSafeMemberPath(path))
    throw platform::EInOutError("The member \"" + path + "\" would leave its folder");
  const std::string source = StageDir + "\\" + path;
  const bool system = IsSystemPath(path);
  const std::string target =
      system ? d.SystemDir + "\\" + path.substr(7) : d.InstallDir + "\\" + path;
  if (system && platform::FileExists(target)) {
    // Only a strictly newer file replaces a system file; the new one stays staged.
    const auto sourceTime = platform::GetLastWriteTime(source);
    const auto targetTime = platform::GetLastWriteTime(target);
    if (!sourceTime || !targetTime || !IsNewer(*sourceTime, *targetTime)) return;
  }
  CreateTargetFolder(winpath::FolderOf(target));

  if (IsReplaceable(path)) {
    if (!Replace(path, source, target, system)) return;
  } else if (platform::FileExists(target)) {
    ForceDelete(source);  // a preserved file keeps its contents and is still recorded
  } else if (Put(source, target, system) == FsError::None) {
    placedTargets_.insert(platform::AnsiUpper(target));
    if (!system) createdFiles_.push_back(target);
  } else {
    NotCreatedFiles += FailureEntry(target);
    ForceDelete(source);
    return;
  }
  if (!system) UninstallList.push_back(target);
}

// Places a replaceable file; false when it was not placed (reported, the staged copy gone).
bool TInstF3::Replace(const std::string& path, const std::string& source, const std::string& target,
                      bool system) {
  const std::string key = platform::AnsiUpper(target);
  std::string copy;
  bool cleared = false;
  if (placedTargets_.count(key) != 0) {
    // This run's own earlier copy (a member stored twice): nothing to keep.
    if (!Retrying(target, [&] {
          if (!cleared) ClearReadOnly(target);
          cleared = true;
          return platform::DeleteFile(target) == FsError::None;
        })) {
      NotUpdatedFiles += FailureEntry(target);
      ForceDelete(source);
      return false;
    }
  } else if (platform::FileExists(target)) {
    const auto moveAside = [&] {
      if (BackupFolder().empty()) return false;
      copy = backupDir_ + "\\" + path;
      return platform::ForceDirectories(winpath::FolderOf(copy)) == FsError::None &&
             platform::MoveFile(target, copy) == FsError::None;
    };
    if (!Retrying(target, moveAside)) {
      NotUpdatedFiles += FailureEntry(target);
      ForceDelete(source);
      return false;
    }
    backups_.push_back({target, copy, system, false});
  }

  if (Put(source, target, system) == FsError::None) {
    placedTargets_.insert(key);
    if (!system) createdFiles_.push_back(target);
    return true;
  }
  // The new file could not take the place: the earlier one goes back to it.
  if (copy.empty() ||
      Retrying(target, [&] { return platform::MoveFile(copy, target) == FsError::None; })) {
    if (!copy.empty()) backups_.pop_back();
    NotUpdatedFiles += FailureEntry(target);
  } else {
    backups_.back().missing = true;  // it waits in the backup folder
    NotCreatedFiles += FailureEntry(target);
  }
  ForceDelete(source);
  return false;
}

// The run's backup folder, made on first use under a name nothing else has; "" when it
// cannot be made.
std::string TInstF3::BackupFolder() {
  if (!backupDir_.empty()) return backupDir_;
  for (int n = 1; n <= 100; ++n) {
    const std::string folder =
        Descriptor.InstallDir + "\\SETUPBAK" + (n == 1 ? std::string() : std::to_string(n));
    const FsError error = platform::CreateDirectory(folder);
    if (error == FsError::None) return backupDir_ = folder;
    if (error != FsError::AlreadyExists) break;
  }
  return {};
}

// Tries `attempt` until it succeeds, asking between the tries with the retry box; false
// when the user gives up with "Далее".
bool TInstF3::Retrying(const std::string& target, const std::function<bool()>& attempt) {
  while (!attempt()) {
    const ModalResult answer = MessageDlg(RetryBoxText(target), MsgKind::Warning, mbRetry | mbNext);
    // A box that an ending application closes at once would otherwise be asked forever.
    if (answer == ModalResult::Next || Application->Terminated()) return false;
  }
  return true;
}

void TInstF3::CreateTargetFolder(const std::string& folder) {
  if (folder.empty() || platform::DirectoryExists(folder)) return;
  std::vector<std::string> missing;  // innermost first
  for (std::string f = folder; !f.empty() && !platform::DirectoryExists(f);
       f = winpath::FolderOf(f)) {
    missing.push_back(f);
    if (winpath::IsDriveRoot(f)) break;
  }
  platform::ForceDirectories(folder);
  for (auto f = missing.rbegin(); f != missing.rend(); ++f) {
    if (platform::DirectoryExists(*f)) createdFolders_.push_back(*f);
  }
  if (!platform::DirectoryExists(folder)) return;  // the move that follows reports the file
  // The descriptor's list of created folders holds the file's own folder, in upper case.
  SetupDescriptor& d = Descriptor;
  const std::string upper = platform::AsciiUpper(folder);
  for (int i = 0; i < d.CreatedDirCount; ++i) {
    if (platform::AsciiUpper(d.CreatedDirs[i]) == upper) return;
  }
  if (d.CreatedDirCount < d.CreatedDirs.kCapacity) d.CreatedDirs[d.CreatedDirCount++] = upper;
}

void TInstF3::RemoveBackups() {
  if (backupDir_.empty()) return;
  bool anyMissing = false;
  for (const Backup& backup : backups_) anyMissing = anyMissing || backup.missing;
  if (!anyMissing) {
    RemoveTree(backupDir_);
    return;
  }
  // A file whose place stayed empty keeps its only copy here.
  for (const Backup& backup : backups_) {
    if (!backup.missing) ForceDelete(backup.copy);
  }
}

}  // namespace engine
