// The install action: the checks of the chosen folder, the checks of the run before any
// change (the volumes' catalogues, the members, the longest path, links, room), the
// environment choice, the list of archive folders to skip, and the hand-over to the
// progress window, which runs the installation while it is shown.
#include "engine/installlog.h"
#include "engine/mainstu3.h"
#include "engine/outcome.h"
#include "engine/ownnames.h"
#include "engine/recovery.h"
#include "engine/runchecks.h"
#include "engine/runplan.h"
#include "engine/texts.h"
#include "front/mainstu1.h"
#include "front/mainstu4.h"
#include "platform/platform.h"
#include "platform/winpath.h"

namespace front {

using engine::Descriptor;
using engine::InstallLog;
using namespace toolkit;

namespace {

bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

// A check that fails shows its box; the main window then waits for the user, but a run that
// nobody watches (the automatic start) ends with the code of a failed check.
void Refuse(const std::string& text, MsgKind kind = MsgKind::Error) {
  MessageDlg(text, kind, mbOK);
  if (Descriptor.AutoRunSetting) {
    engine::Outcome = engine::RunOutcome::CheckFailed;
    Application->Terminate();
  }
}

// The box of a run check that failed (the run's own failure texts; a full disk with its
// figures).
void Refuse(const engine::RunFailure& failure) {
  Refuse(engine::RunFailureText(failure, 0, 0));
}

std::string ChooseAnother() {
  return ".\r\nВыберите другой каталог для установки " + Descriptor.ProductNounGen + ".";
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// What earlier setups left in the folder, which this run does not touch: a staging or
// backup folder (the run takes the next free name beside it), an uninstall list moved aside.
void LogLeftovers(const engine::RunFolders& folders) {
  const std::string& dir = folders.installDir;
  const std::string staging = winpath::Join(dir, engine::own::kStagingFolder);
  const std::string backups = winpath::Join(dir, engine::own::kBackupFolder);
  if (!platform::AnsiSameText(folders.stagingDir, staging))
    InstallLog::Write("Каталог " + Quoted(staging) + " уже есть: распаковка в " +
                      Quoted(folders.stagingDir));
  if (!platform::AnsiSameText(folders.backupDir, backups))
    InstallLog::Write(
        "Каталог " + Quoted(backups) +
        " остался от прежней установки и не изменяется; копии заменяемых файлов - в " +
        Quoted(folders.backupDir));
  const std::string list = winpath::Join(winpath::Join(dir, engine::own::kUninstallFolder),
                                         Descriptor.UninstallLogName) +
                           std::string(engine::own::kListOldSuffix);
  if (platform::FileExists(list))
    InstallLog::Write("Файл " + Quoted(list) + " остался от прежней установки и не изменяется");
}

// The room each drive has for the run, for the log (the check itself is CheckFreeSpace).
void LogSpace(const engine::RunPlan& plan, const engine::RunFolders& folders) {
  if (!InstallLog::IsOpen()) return;
  for (const engine::SpaceNeed& need : engine::SpaceNeeds(plan, folders)) {
    const auto space = platform::GetDiskSpace(need.folder);
    InstallLog::Write("Место на диске " + need.drive + " нужно " + std::to_string(need.bytes) +
                      " байт, свободно " +
                      (space ? std::to_string(space->freeBytes) + " байт" : std::string("?")));
  }
}

std::string TrimBlanks(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

std::optional<std::string> InstallFolderFromText(const std::string& text) {
  std::string folder = TrimBlanks(text);
  if (folder.empty()) return folder;
  // A bare "D:" means the drive's root here, not the current folder of that drive.
  if (folder.size() == 2 && winpath::IsDriveRoot(folder)) folder += '\\';
  const auto full = platform::FullPathName(folder);
  if (!full || full->rfind("\\\\.\\", 0) == 0 || full->rfind("\\\\?\\", 0) == 0)
    return std::nullopt;
  folder = winpath::DropTrailingBackslash(*full);
  // Windows refuses a device name anywhere in a folder path.
  for (size_t start = 0; start < folder.size();) {
    size_t stop = folder.find('\\', start);
    if (stop == std::string::npos) stop = folder.size();
    if (!winpath::DosDeviceName(folder.substr(start, stop - start)).empty()) return std::nullopt;
    start = stop + 1;
  }
  return folder;
}

bool IsFolderWritable(const std::string& folder) {
  const std::string probe = folder + "\\$$tfile$.tmp";
  if (platform::File::Open(probe, platform::File::Mode::Create) == nullptr) return false;
  platform::DeleteFile(probe);
  return true;
}

void TInstF1::Button4Click(TObject*) {
  // A press before the automatic start's tick would otherwise let the tick start a second
  // run later: the modal progress window does not stop timers.
  Timer1->SetEnabled(false);
  engine::SetupDescriptor& d = Descriptor;

  if (!d.PrevVersionDir.empty() && platform::DirectoryExists(d.PrevVersionDir)) {
    Refuse(d.PrevVersionNotice, MsgKind::Warning);
    return;
  }

  // The folder as the system will see it: relative text would put relative paths into the
  // uninstall list and the shortcuts.
  const auto folder = InstallFolderFromText(Edit1->Text());
  if (!folder) {
    d.InstallDir = TrimBlanks(Edit1->Text());
    Refuse("Невозможно создать каталог \"" + d.InstallDir + "\"" + ChooseAnother());
    return;
  }
  d.InstallDir = *folder;
  InstallLog::Write("Каталог установки: " + Quoted(d.InstallDir));
  if (winpath::Utf16Length(d.InstallDir) > winpath::kMaxFolderPath) {
    Refuse(engine::FolderTooLongText(d.InstallDir));
    return;
  }

  for (int i = 0; i < d.RequiredFileCount; ++i) {
    if (!platform::FileExists(d.InstallDir + "\\" + d.RequiredFiles[i])) {
      Refuse(engine::ExpandInstallDir(d.RequiredFilesNotice));
      return;
    }
  }
  if (d.RequiredFileCount > 0) InstallLog::Write("Проверка: базовый вариант задачника найден");
  if (!RecoverLeftJournal()) return;

  // What the run will do, worked out before anything is made: every volume's catalogue,
  // the members that may not be placed, the longest path the run will make.
  engine::RunFolders folders = engine::ChooseRunFolders(d.InstallDir, d.SystemDir);
  std::vector<engine::VolumeCatalogue> catalogues;
  try {
    catalogues = engine::ReadCatalogues();
    engine::CheckPlan(engine::MakeRunPlan(catalogues, folders), folders);
    size_t entries = 0;
    for (const auto& catalogue : catalogues) entries += catalogue.size();
    InstallLog::Write("Проверка: прочитано томов: " + std::to_string(catalogues.size()) +
                      ", элементов в них: " + std::to_string(entries) +
                      "; недопустимых элементов нет, пути не длиннее допустимого");
  } catch (const engine::ERunFailed& e) {
    Refuse(e.Failure().cause == engine::RunFailure::Cause::PathTooLong
               ? engine::FolderTooLongText(d.InstallDir)
               : engine::RunFailureText(e.Failure(), 0, 0));
    return;
  }

  const bool installDirMade = !platform::DirectoryExists(d.InstallDir);
  if (installDirMade) platform::ForceDirectories(d.InstallDir);
  if (!platform::DirectoryExists(d.InstallDir)) {
    Refuse("Невозможно создать каталог \"" + d.InstallDir + "\"" + ChooseAnother());
    return;
  }
  if (!IsFolderWritable(d.InstallDir)) {
    Refuse("Каталог \"" + d.InstallDir + "\" закрыт на запись" + ChooseAnother());
    return;
  }
  InstallLog::Write(installDirMade ? "Проверка: каталог создан и доступен для записи"
                                   : "Проверка: каталог доступен для записи");
  LogLeftovers(folders);

  TCheckListBox& environments = *InstF4->CheckListBox1;
  if (d.EnvAutoDetect) {
    for (int i = 0; i < d.EnvCount && i < environments.Count(); ++i)
      environments.SetChecked(i, platform::DirectoryExists(d.InstallDir + "\\" + d.EnvIds[i]));
  }
  // A silent run takes the environments the window would open with.
  if (d.EnvCount > 0 && d.SelectDialogSetting && !options_.Silent() &&
      InstF4->ShowModal() != ModalResult::OK)
    return;

  // The archive folders not to place: the environments left unticked, then the [ExcludeDir]
  // folders that are no environment (an environment's own tick decides for it).
  d.SkipList = std::make_unique<std::vector<std::string>>();
  for (int i = 0; i < d.EnvCount && i < environments.Count(); ++i)
    if (!environments.Checked(i)) d.SkipList->push_back(platform::AnsiUpper(d.EnvIds[i]));
  for (int j = 0; j < d.ExcludeDirCount; ++j) {
    const std::string dir = platform::AnsiUpper(d.ExcludeDirs[j]);
    bool isEnvironment = false;
    for (int i = 0; i < d.EnvCount && !isEnvironment; ++i)
      isEnvironment = platform::AnsiUpper(d.EnvIds[i]) == dir;
    if (!isEnvironment) d.SkipList->push_back(dir);
  }
  if (InstallLog::IsOpen()) {
    std::string chosen, skipped;
    for (int i = 0; i < d.EnvCount && i < environments.Count(); ++i)
      if (environments.Checked(i)) chosen += (chosen.empty() ? "" : ", ") + d.EnvNames[i];
    for (const std::string& dir : *d.SkipList) skipped += (skipped.empty() ? "" : ", ") + dir;
    if (d.EnvCount > 0) InstallLog::Write("Программные среды: " + chosen);
    if (!skipped.empty()) InstallLog::Write("Не устанавливаются каталоги: " + skipped);
  }

  // The plan with the folders to skip: the links among the folders members go to, and the
  // room on each drive.
  engine::RunPlan plan = engine::MakeRunPlan(catalogues, folders);
  try {
    engine::CheckPlan(plan, folders);
  } catch (const engine::ERunFailed& e) {
    Refuse(e.Failure());
    return;
  }
  LogSpace(plan, folders);
  if (const auto shortage = engine::CheckFreeSpace(plan, folders)) {
    Refuse(engine::DiskFullText(shortage->need.drive, engine::MegabytesUp(shortage->need.bytes),
                                engine::MegabytesDown(shortage->freeBytes)));
    return;
  }
  InstallLog::Write("Проверки пройдены");

  // The progress window lies directly below this one, as wide, and runs the installation.
  engine::TInstF3& progress = *engine::InstF3;
  progress.Folders = folders;
  progress.Plan = std::move(plan);
  progress.InstallDirMade = installDirMade;
  progress.SetBounds(Left(), Top() + Height(), Width(), progress.Height());
  // A silent run has no main window to lie under: the progress window stands in the middle.
  if (options_.Silent()) progress.Position = TPosition::DesktopCenter;
  progress.ProgressBar1->SetBounds(5, progress.ProgressBar1->Top(), progress.Width() - 10,
                                   progress.ProgressBar1->Height());
  progress.Label1->SetCaption(d.InstallCaption + ": чтение данных...");
  // The same run, with its window or without.
  if (options_.silence == StartOptions::Silence::VerySilent) {
    progress.ShowModalHidden();
  } else {
    progress.ShowModal();
  }
}

// A journal in the chosen folder that no registry value names (the value was lost) still
// describes a run that did not finish: it is finished before a new run starts there.
bool TInstF1::RecoverLeftJournal() {
  const std::string journal = winpath::Join(Descriptor.InstallDir, engine::own::kJournalFile);
  if (!platform::FileExists(journal)) return true;
  return ReportRecovery(engine::RecoverRun(journal));
}

}  // namespace front
