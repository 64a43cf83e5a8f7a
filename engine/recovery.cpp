// Undoing or finishing a run from its journal.
#include "engine/recovery.h"

#include <algorithm>
#include <cstdlib>

#include "engine/fileops.h"
#include "engine/ownnames.h"
#include "platform/platform.h"
#include "platform/winpath.h"

namespace engine {

namespace {

using Kind = JournalRecord::Kind;
using platform::FsError;

bool Has(const std::vector<JournalRecord>& records, Kind kind) {
  return std::any_of(records.begin(), records.end(),
                     [kind](const JournalRecord& r) { return r.kind == kind; });
}

std::string FirstPath(const std::vector<JournalRecord>& records, Kind kind) {
  for (const JournalRecord& r : records)
    if (r.kind == kind) return r.path;
  return {};
}

// The steps of one recovery, with what went wrong.
class Recovery {
 public:
  explicit Recovery(const std::vector<JournalRecord>& records)
      : records_(records),
        installDir_(FirstPath(records, Kind::InstallDir)),
        backups_(FirstPath(records, Kind::Backups)),
        systemDir_(platform::SystemDirectory()) {}

  void RollBack() {
    for (auto r = records_.rbegin(); r != records_.rend(); ++r) {
      if (r->kind == Kind::ReplacedLink) PutLinkBack(r->path, r->data);
      if (r->kind == Kind::NewLink && platform::FileOrLinkExists(r->path)) Delete(r->path);
    }
    for (auto r = records_.rbegin(); r != records_.rend(); ++r) {
      if (r->kind == Kind::KeyValue) platform::RegWriteClassesRootDefault(r->path, r->data);
      if (r->kind == Kind::KeyNoValue) platform::RegDeleteClassesRootDefault(r->path);
      if (r->kind == Kind::NewKey) platform::RegDeleteClassesRootKey(r->path);
    }
    for (auto r = records_.rbegin(); r != records_.rend(); ++r) {
      switch (r->kind) {
        case Kind::NewFile:
          if (platform::FileOrLinkExists(r->path) && Safe(installDir_, r->path)) Delete(r->path);
          break;
        case Kind::ReplacedFile:
          PutBackupBack(r->path);
          break;
        case Kind::NewSystemFile:
          DeleteIfThere(r->path + std::string(own::kSystemNewSuffix));
          break;
        case Kind::ReplacedSystemFile:
          SettleSystemFile(r->path);
          break;
        case Kind::Commit:
          DeleteIfThere(r->path + std::string(own::kListNewSuffix));
          break;
        default:
          break;
      }
    }
    RemoveWorkingFolders();
    // Innermost first: a run records the folders it makes outermost first. (A link put in
    // the place of such a folder is removed as a link, never followed.)
    for (auto r = records_.rbegin(); r != records_.rend(); ++r) {
      if (r->kind == Kind::Folder) platform::RemoveDirectory(r->path);
    }
  }

  void RollForward() {
    for (const JournalRecord& r : records_) {
      if (r.kind == Kind::ReplacedFile) {
        const std::string backup = BackupOf(r.path);
        if (backup.empty() || !platform::FileOrLinkExists(backup)) continue;
        // The new file is in place: the earlier one is no longer needed. A place that
        // stayed empty (the new file could not be put there) gets the earlier one back.
        if (platform::FileOrLinkExists(r.path))
          DeleteOrSchedule(backup);
        else
          PutBackupBack(r.path);
      }
      if (r.kind == Kind::ReplacedSystemFile) SettleSystemFile(r.path);
      if (r.kind == Kind::NewSystemFile)
        DeleteIfThere(r.path + std::string(own::kSystemNewSuffix));
    }
    RemoveWorkingFolders();
  }

  RecoveryResult result;

 private:
  // The backup of a replaced file of the installation folder: the same path below the
  // backup folder.
  std::string BackupOf(const std::string& target) const {
    if (backups_.empty() || installDir_.empty() || target.size() <= installDir_.size() ||
        !platform::AnsiSameText(target.substr(0, installDir_.size()), installDir_) ||
        target[installDir_.size()] != '\\')
      return {};
    return backups_ + target.substr(installDir_.size());
  }

  // No link or junction stands among the folders of `path` below `root`: what the journal
  // names is changed only where the run put it, never somewhere a link leads to.
  bool Safe(const std::string& root, const std::string& path) {
    if (IsLinkFreeBelow(root, path)) return true;
    Fail(path);
    return false;
  }

  void Fail(const std::string& path) {
    if (std::find(result.failedPaths.begin(), result.failedPaths.end(), path) ==
        result.failedPaths.end())
      result.failedPaths.push_back(path);
  }

  void Delete(const std::string& path) {
    if (ForceDelete(path) != FsError::None) Fail(path);
  }

  void DeleteIfThere(const std::string& path) {
    if (platform::FileOrLinkExists(path)) Delete(path);
  }

  // A backup of a replaced file that is held (a program that was running) goes at the
  // next start of Windows.
  void DeleteOrSchedule(const std::string& path) {
    const FsError error = ForceDelete(path);
    if (error == FsError::None) return;
    if (error == FsError::InUse && platform::DeleteFileAtReboot(path) == FsError::None)
      result.deletedAtReboot.push_back(path);
    else
      Fail(path);
  }

  void PutBackupBack(const std::string& target) {
    const std::string backup = BackupOf(target);
    if (backup.empty() || !platform::FileOrLinkExists(backup)) return;  // never moved aside
    if (!Safe(installDir_, target)) return;
    if (platform::FileOrLinkExists(target) && ForceDelete(target) != FsError::None) {
      Fail(target);
      return;
    }
    platform::ForceDirectories(winpath::FolderOf(target));
    if (platform::MoveFile(backup, target) != FsError::None) Fail(target);
  }

  // A replaced system file: the new one stays where it took its place and the earlier one
  // beside it goes; where the new one never arrived, the earlier one goes back.
  void SettleSystemFile(const std::string& target) {
    DeleteIfThere(target + std::string(own::kSystemNewSuffix));
    const std::string aside = target + std::string(own::kSystemBackupSuffix);
    if (!platform::FileOrLinkExists(aside)) return;
    if (!Safe(systemDir_, target)) return;
    if (platform::FileOrLinkExists(target))
      DeleteOrSchedule(aside);
    else if (platform::MoveFile(aside, target) != FsError::None)
      Fail(target);
  }

  // Staging and backup folders: the run's own. The backup folder goes only when every
  // file in it went back (or was deleted): what is left in it is the only copy.
  void RemoveWorkingFolders() {
    for (const JournalRecord& r : records_) {
      if (r.kind == Kind::Staging) RemoveTree(r.path);
    }
    if (backups_.empty() || !result.failedPaths.empty()) return;
    RemoveTree(backups_);
    // A backup that waits for the next start keeps its folders: they go after it.
    if (!result.deletedAtReboot.empty() && platform::DirectoryExists(backups_))
      ScheduleFolders(backups_);
  }

  // The folders of `folder` (itself last), innermost first, for deletion at the next start.
  void ScheduleFolders(const std::string& folder) {
    if (const auto entries = platform::ListDirectory(folder)) {
      for (const platform::DirEntry& entry : *entries) {
        if ((entry.attributes & platform::kAttrDirectory) &&
            !(entry.attributes & platform::kAttrReparsePoint))
          ScheduleFolders(winpath::Join(folder, entry.name));
      }
    }
    if (platform::DeleteFileAtReboot(folder) == FsError::None)
      result.deletedAtReboot.push_back(folder);
  }

  // The shortcut's earlier bytes and time, as "<seconds since 1970>:<hexadecimal bytes>".
  void PutLinkBack(const std::string& path, const std::string& data) {
    const size_t colon = data.find(':');
    const auto bytes = colon == std::string::npos ? std::nullopt : BytesOfHex(data.substr(colon + 1));
    if (!bytes) {
      Fail(path);
      return;
    }
    const int64_t time = std::strtoll(data.substr(0, colon).c_str(), nullptr, 10);
    if (ReadFileBytes(path) == *bytes && platform::GetLastWriteTime(path) == time) return;
    ClearReadOnly(path);
    auto file = platform::File::Open(path, platform::File::Mode::Create);
    const auto size = static_cast<int64_t>(bytes->size());
    if (!file || file->Write(bytes->data(), size) != size ||
        file->SetTimeAndAttributes(time, std::nullopt) != FsError::None)
      Fail(path);
  }

  const std::vector<JournalRecord>& records_;
  const std::string installDir_;
  const std::string backups_;
  const std::string systemDir_;
};

// Adds the abandon mark to a journal on disk, so that a run that is being undone is never
// taken for a committed one, whatever happens to its uninstall list's new copy meanwhile:
// a new copy with the records and the mark replaces the journal in one step.
bool MarkAbandoned(const std::string& journalPath, const std::vector<JournalRecord>& records) {
  const std::string fresh = journalPath + std::string(own::kListNewSuffix);
  auto writer = JournalWriter::Create(fresh, nullptr);
  if (!writer) return false;
  for (const JournalRecord& r : records) writer->Add(r.kind, r.path, r.data);
  writer->Add(Kind::Abandon, journalPath);
  const bool written = writer->Flush();
  writer->Close();
  return written && platform::MoveFileReplacing(fresh, journalPath) == FsError::None;
}

}  // namespace

bool IsCommitted(const std::vector<JournalRecord>& records) {
  if (Has(records, Kind::Abandon)) return false;
  for (const JournalRecord& r : records) {
    // The list's new copy was complete before the mark was written; once it is gone, it
    // has taken the list's place.
    if (r.kind == Kind::Commit &&
        !platform::FileOrLinkExists(r.path + std::string(own::kListNewSuffix)))
      return true;
  }
  return false;
}

RecoveryResult RecoverRun(const std::string& journalPath) {
  RecoveryResult result;
  const JournalContents contents = ReadJournal(journalPath);
  if (contents.state == JournalContents::State::UnknownVersion) {
    result.outcome = RecoveryResult::Outcome::UnknownVersion;
    return result;
  }
  result.damagedJournal = contents.state != JournalContents::State::Read;

  Recovery recovery(contents.records);
  if (IsCommitted(contents.records)) {
    recovery.RollForward();
    recovery.result.outcome = RecoveryResult::Outcome::RolledForward;
  } else {
    // A run that reached its commit mark but never replaced its list is marked abandoned
    // before its list's new copy goes (which would make it look committed).
    if (Has(contents.records, Kind::Commit) && !Has(contents.records, Kind::Abandon)) {
      if (!MarkAbandoned(journalPath, contents.records)) {
        recovery.result.failedPaths.push_back(journalPath);
        recovery.result.outcome = RecoveryResult::Outcome::Failed;
        return recovery.result;
      }
    }
    recovery.RollBack();
    recovery.result.outcome = RecoveryResult::Outcome::RolledBack;
  }
  recovery.result.damagedJournal = result.damagedJournal;
  if (!recovery.result.failedPaths.empty()) {
    recovery.result.outcome = RecoveryResult::Outcome::Failed;
    return recovery.result;
  }
  ForceDelete(journalPath);
  // The installation folder goes when the install action made it and nothing is left in it.
  for (const JournalRecord& r : contents.records) {
    if (r.kind == Kind::InstallDirMade) platform::RemoveDirectory(r.path);
  }
  return recovery.result;
}

std::optional<RecoveryResult> RecoverUnfinishedRun() {
  const std::string key = own::SetupKey();
  const std::string value(own::kPendingRunValue);
  const auto journal = platform::RegReadLocalMachine32(key, value);
  if (!journal) return std::nullopt;
  if (journal->empty() || !platform::FileExists(*journal)) {
    platform::RegDeleteLocalMachine32(key, value);
    return std::nullopt;
  }
  RecoveryResult result = RecoverRun(*journal);
  if (result.outcome == RecoveryResult::Outcome::RolledBack ||
      result.outcome == RecoveryResult::Outcome::RolledForward)
    platform::RegDeleteLocalMachine32(key, value);
  return result;
}

std::string HexOf(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

std::optional<std::string> BytesOfHex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  auto digit = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = digit(hex[i]), low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
  }
  return out;
}

}  // namespace engine
