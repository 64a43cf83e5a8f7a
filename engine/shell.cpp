// Shell integration and the uninstall list: file-type associations under
// HKEY_CLASSES_ROOT, the program group, the shortcuts, and the uninstall list file that the
// separate uninstaller reads.
#include "engine/shell.h"

#include <algorithm>

#include "engine/decisions.h"
#include "engine/descriptor.h"
#include "engine/fileops.h"
#include "engine/installlog.h"
#include "engine/mainstu3.h"
#include "engine/ownnames.h"
#include "engine/recovery.h"
#include "platform/platform.h"
#include "platform/winpath.h"
#include "toolkit/dialogs.h"

namespace engine {

namespace {

using Kind = JournalRecord::Kind;

// The six keys of one association with their default values, parents before children.
std::vector<std::pair<std::string, std::string>> FileTypeValues(const TFileExt& type) {
  const std::string& e = type.Extension;
  const std::string program = winpath::Join(type.Folder, type.ProgramName);
  return {
      {"." + e, e},
      {e, type.Description},
      {e + "\\DefaultIcon", program + "," + std::to_string(type.IconIndex)},
      {e + "\\Shell", "Open"},
      {e + "\\Shell\\Open", "Open"},
      {e + "\\Shell\\Open\\command", "\"" + program + "\" \"%1\""},
  };
}

// The shortcut file of a definition.
std::string LinkFile(const TLink& link) {
  return winpath::Join(link.Folder, link.Name + ".lnk");
}

// The definition is left out by the settings: a desktop shortcut without [Links] Desktop, a
// Start-menu one without [Links] StartMenu.
bool LeftOut(const TLink& link) {
  const SetupDescriptor& d = Descriptor;
  const std::string folder = platform::AnsiUpper(link.Folder);
  if (!d.DesktopSetting && folder == platform::AnsiUpper(d.DesktopDir)) return true;
  const std::string programs = platform::AnsiUpper(d.ProgramsDir);
  return !d.StartMenuSetting && !programs.empty() && folder.find(programs) != std::string::npos;
}

}  // namespace

bool RegisterFileType(const std::string& extension, const std::string& folder,
                      const std::string& programName, const std::string& description,
                      int32_t iconIndex) {
  for (const auto& [key, value] :
       FileTypeValues({extension, folder, programName, description, iconIndex})) {
    if (!platform::RegWriteClassesRootDefault(key, value)) return false;  // as a whole
  }
  return true;
}

bool CreateShortcut(const std::string& target, const std::string& arguments,
                    const std::string& workDir, const std::string& linkFile) {
  // Windows takes shortcut paths of up to 259 characters; a longer one fails as a whole
  // rather than being saved under a shortened name the uninstall list would not know.
  if (platform::Utf8ToUtf16(linkFile).size() > kMaxShortcutPath) return false;
  platform::ShellLinkData link;
  link.target = target;
  link.arguments = arguments;
  link.workingDirectory = workDir;
  return platform::CreateShellLink(linkFile, link) == platform::FsError::None;
}

void TInstF3::RegisterFileTypes() {
  const SetupDescriptor& d = Descriptor;
  if (d.FileExtCount <= 0) return;
  // The journal learns each key first: whether the run makes it, or which value it had.
  std::vector<std::string> seen;
  for (int i = 0; i < d.FileExtCount; ++i) {
    for (const auto& [key, value] : FileTypeValues(d.FileExts[i])) {
      const std::string upper = platform::AnsiUpper(key);
      if (std::find(seen.begin(), seen.end(), upper) != seen.end()) continue;
      seen.push_back(upper);
      if (!platform::RegClassesRootKeyExists(key)) {
        journal_->Add(Kind::NewKey, key);
      } else if (const auto earlier = platform::RegReadClassesRoot(key, "")) {
        journal_->Add(Kind::KeyValue, key, *earlier);
      } else {
        journal_->Add(Kind::KeyNoValue, key);
      }
    }
  }
  FlushJournal();
  for (int i = 0; i < d.FileExtCount; ++i) {
    const TFileExt& type = d.FileExts[i];
    const bool written = RegisterFileType(type.Extension, type.Folder, type.ProgramName,
                                          type.Description, type.IconIndex);
    InstallLog::Write(
        "Тип файлов ." + type.Extension +
        (written ? " зарегистрирован" : " не зарегистрирован (нет доступа к реестру)"));
  }
}

void TInstF3::AnnounceShell() {
  const SetupDescriptor& d = Descriptor;
  if (d.StartMenuSetting && !d.ProgramsDir.empty()) AnnounceFolder(d.ProgramsDir, d.ProgramsDir + d.GroupSubdir);
  for (int i = 0; i < d.LinkCount; ++i) {
    const TLink& link = d.Links[i];
    if (LeftOut(link) || !winpath::IsAbsolute(link.Folder)) continue;
    const std::string file = LinkFile(link);
    if (!platform::FileOrLinkExists(file)) {
      journal_->Add(Kind::NewLink, file);
    } else if (const auto bytes = ReadFileBytes(file)) {
      const int64_t time = platform::GetLastWriteTime(file).value_or(0);
      journal_->Add(Kind::ReplacedLink, file, std::to_string(time) + ":" + HexOf(*bytes));
    }
  }
  // The uninstall list's new copy, written after the shortcuts: undone like a new file until
  // it has taken the list's place.
  journal_->Add(Kind::NewFile, UninstallListFile() + std::string(own::kListNewSuffix));
  FlushJournal();
}

void TInstF3::CreateProgramGroup() {
  const SetupDescriptor& d = Descriptor;
  if (!d.StartMenuSetting) return;
  // Without a Programs folder from the shell there is no group to make (the bare
  // subfolder would land at the root of the current drive).
  const std::string group = d.ProgramsDir + d.GroupSubdir;
  const bool there = !d.ProgramsDir.empty() && platform::DirectoryExists(group);
  if (d.ProgramsDir.empty() ||
      (!there && platform::CreateDirectory(group) != platform::FsError::None)) {
    GroupError = GroupErrorText();
    InstallLog::Write("Программная группа \"" + group + "\" не создана");
    return;
  }
  InstallLog::Write("Программная группа \"" + group + (there ? "\" уже есть" : "\" создана"));
}

void TInstF3::CreateShortcuts() {
  const SetupDescriptor& d = Descriptor;
  for (int i = 0; i < d.LinkCount; ++i) {
    const TLink& link = d.Links[i];
    const std::string file = LinkFile(link);
    if (LeftOut(link)) {
      InstallLog::Write("Ярлык \"" + file + "\" не создавался: так задано в настройках");
      continue;
    }
    if (platform::FileExists(link.Target)) {
      // A folder that is not a full path (the group without a Programs folder) would put
      // the shortcut wherever the current folder is.
      if (winpath::IsAbsolute(link.Folder) && platform::DirectoryExists(link.Folder) &&
          CreateShortcut(link.Target, link.Arguments, link.WorkDir, file)) {
        UninstallList.push_back(file);
        InstallLog::Write("Ярлык \"" + file + "\" создан");
      } else {
        NotCreatedLinks += FailureEntry(winpath::Join(link.Folder, link.Name));
        InstallLog::Write("Ярлык \"" + file + "\" не создан");
      }
    } else {
      InstallLog::Write("Ярлык \"" + file + "\" не создавался: нет файла \"" + link.Target + "\"");
    }
    ProgressBar1->SetPosition(ProgressBar1->Position() + 5);
    toolkit::ProcessMessages();
  }
}

std::string TInstF3::UninstallListFile() const {
  return winpath::Join(winpath::Join(Descriptor.InstallDir, own::kUninstallFolder),
                       Descriptor.UninstallLogName);
}

void TInstF3::WriteUninstallListFile() {
  const std::string file = UninstallListFile();
  std::vector<std::string> lines = RecordableLines(UninstallList);
  if (platform::FileOrLinkExists(file)) {
    // An earlier installation into this folder: its list keeps its header and its order,
    // and takes this run's paths that it does not hold yet.
    ClearReadOnly(file);
    std::string earlier;
    try {
      earlier = ReadWholeFile(file);
    } catch (const platform::Exception&) {
      Fail(RunFailure::Cause::CompletionFailed, file, platform::FsError::Other);
    }
    lines = MergeUninstallLists(UninstallLines(earlier), lines);
  }
  // The new list is written beside the earlier one and reaches the disk; the journal notes
  // the commit; then the new list takes the earlier one's place in one step. There is
  // never a moment without a list.
  const std::string fresh = file + std::string(own::kListNewSuffix);
  platform::FsError error = WriteWholeFile(fresh, UninstallFileBytes(lines));
  if (error != platform::FsError::None) Fail(RunFailure::Cause::CompletionFailed, fresh, error);
  journal_->Add(Kind::Commit, file);
  FlushJournal();
  error = platform::MoveFileReplacing(fresh, file);
  if (error != platform::FsError::None) {
    ForceDelete(fresh);
    Fail(RunFailure::Cause::CompletionFailed, file, error);
  }
  InstallLog::Write("Список для удаления \"" + file +
                    "\" записан, строк: " + std::to_string(lines.size()));
  UninstallList.clear();
}

// The list is Windows-1251 text: a path that code page cannot hold ("Zoë", CJK) would be
// written with "?", a wildcard to the uninstaller. Such a path is written by its short
// (8.3) name where the volume has one, else left out and reported as not recorded.
std::vector<std::string> TInstF3::RecordableLines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (size_t i = 0; i < lines.size(); ++i) {
    bool lossless = true;
    platform::Utf8ToCp1251(lines[i], &lossless);
    if (lossless || i == 0) {
      out.push_back(lines[i]);
      continue;
    }
    if (const auto shortName = platform::ShortPathName(lines[i])) {
      platform::Utf8ToCp1251(*shortName, &lossless);
      if (lossless) {
        out.push_back(*shortName);
        continue;
      }
    }
    NotRecordedFiles += FailureEntry(lines[i]);
    InstallLog::Write("Не внесён в список для удаления \"" + lines[i] +
                      "\": имя не записывается в кодировке Windows-1251");
  }
  return out;
}

}  // namespace engine
