// Start-up: the creation step of the main window, which finds the host folders, reads the
// settings file, fills the installation descriptor, checks the data volumes, prepares the
// window texts and creates the other three windows.
#include <algorithm>
#include <cstdio>

#include "engine/installlog.h"
#include "engine/mainstu3.h"
#include "engine/outcome.h"
#include "engine/ownnames.h"
#include "engine/recovery.h"
#include "engine/texts.h"
#include "front/mainstu1.h"
#include "front/mainstu2.h"
#include "front/mainstu4.h"
#include "platform/platform.h"
#include "platform/winpath.h"

namespace front {

using engine::Descriptor;
using engine::InstallLog;
using engine::SetupDescriptor;
using namespace toolkit;

namespace {

// The title's dark blue, which the subtitle, the author line and the version line share.
constexpr TColor kTitleColor = MakeColor(0, 0, 192);

// A settings file is a few lines; anything bigger than this is not one.
constexpr int64_t kMaxSettingsFileSize = 64 * 1024;

// The first "%PROGRAMFILESDIR%", in any letter case, becomes the Program Files folder (an
// installation folder from the settings file or the command line). ANSI upper-casing keeps
// every character's length in UTF-8, so positions stay.
std::string WithProgramFilesDir(std::string folder) {
  const size_t at = platform::AnsiUpper(folder).find(engine::kProgramFilesDirPlaceholder);
  if (at != std::string::npos)
    folder.replace(at, engine::kProgramFilesDirPlaceholder.size(), Descriptor.ProgramFilesDir);
  return folder;
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

}  // namespace

void FindProgramFilesOnDrives(std::string& programFilesDir) {
  if (!programFilesDir.empty()) return;
  for (char letter = 'C'; letter <= 'Z'; ++letter) {
    const std::string folder = std::string(1, letter) + ":\\Program Files";
    if (platform::DirectoryExists(folder)) {
      programFilesDir = folder;
      return;
    }
  }
}

std::optional<bool> ParseFlag(const std::string& value) {
  std::string_view digits = value;
  int base = 10;
  bool negative = false;
  if (digits.size() >= 3 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.remove_prefix(2);
    base = 16;
  } else if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  // A 32-bit integer: up to 0xFFFFFFFF in hexadecimal, -2147483648..2147483647 in decimal.
  const uint64_t limit = base == 16 ? 0xFFFFFFFFull : negative ? 0x80000000ull : 0x7FFFFFFFull;
  uint64_t number = 0;
  for (char c : digits) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    number = number * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    if (number > limit) return std::nullopt;
  }
  return number != 0;
}

void TInstF1::SettingsWarning(const std::string& what) {
  MessageDlg(what, MsgKind::Warning, mbOK);
}

void TInstF1::ReadSettings() {
  SetupDescriptor& d = Descriptor;
  d.InstallDirSetting.clear();
  d.ParamsSetting.clear();
  d.AutoRunSetting = false;
  d.SelectDialogSetting = d.FinalMessageSetting = d.StartMenuSetting = d.DesktopSetting =
      d.RunSetting = true;
  d.ExcludeDirCount = 0;

  const std::string file = winpath::ChangeExtension(programPath_, ".ini");
  if (!platform::FileExists(file)) return;
  const std::string named = "Файл настроек \"" + file + "\"";
  const std::string defaults = "\r\nУстановка будет выполнена с настройками по умолчанию.";
  // A file that is not a short text is not read at all, so nothing in it takes effect.
  {
    auto handle = platform::File::Open(file, platform::File::Mode::Read);
    if (handle == nullptr) return;  // unreadable: the defaults, as for a missing file
    if (handle->Size() > kMaxSettingsFileSize) {
      SettingsWarning(named + " слишком велик (больше 64 КБ) и не прочитан." + defaults);
      return;
    }
    std::string bytes(static_cast<size_t>(std::max<int64_t>(handle->Size(), 0)), '\0');
    if (handle->Read(bytes.data(), static_cast<int64_t>(bytes.size())) < 0) return;
    const bool utf16 = bytes.rfind("\xFF\xFE", 0) == 0;
    if (!utf16 && bytes.find('\0') != std::string::npos) {
      SettingsWarning(named + " не является текстовым файлом и не прочитан." + defaults);
      return;
    }
  }

  // One value; a value longer than the profile buffer would arrive cut, so it is refused
  // and keeps its default.
  auto read = [&](const char* section, const std::string& key,
                  const std::string& fallback) -> std::string {
    bool cut = false;
    std::string value = platform::ReadProfileString(file, section, key, fallback, &cut);
    if (!cut) return value;
    SettingsWarning(named + ": значение [" + section + "] " + key + " длиннее " +
                    std::to_string(platform::kProfileValueLimit) + " символов и не использовано.");
    return fallback;
  };
  auto flag = [&](const char* section, const char* key, bool fallback) {
    return ParseFlag(read(section, key, "")).value_or(fallback);
  };

  d.InstallDirSetting = WithProgramFilesDir(read("Main", "InstallDir", ""));
  d.AutoRunSetting = flag("Main", "AutoRun", false);
  d.SelectDialogSetting = flag("Main", "SelectDialog", true);
  d.FinalMessageSetting = flag("Main", "FinalMessage", true);
  d.StartMenuSetting = flag("Links", "StartMenu", true);
  d.DesktopSetting = flag("Links", "Desktop", true);
  d.RunSetting = flag("Setup", "Run", true);
  d.ParamsSetting = read("Setup", "Params", "");
  // Keys 1, 2, ... without gaps; the first empty one ends the list. A value refused for its
  // length is passed over: the folders after it are still excluded.
  for (int k = 1; k <= 20; ++k) {
    bool cut = false;
    const std::string key = std::to_string(k);
    std::string dir = platform::ReadProfileString(file, "ExcludeDir", key, "", &cut);
    if (cut) {
      SettingsWarning(named + ": значение [ExcludeDir] " + key + " длиннее " +
                      std::to_string(platform::kProfileValueLimit) + " символов и не использовано.");
      continue;
    }
    if (dir.empty()) break;
    d.ExcludeDirs[d.ExcludeDirCount++] = std::move(dir);
  }
}

bool TInstF1::ApplyStartOptions() {
  SetupDescriptor& d = Descriptor;
  if (options_.Silent()) {
    d.AutoRunSetting = true;
    d.SilentSetting = true;
  }
  if (options_.installDir) {
    // A relative folder would depend on whatever current folder the deployment tool left.
    const std::string folder = WithProgramFilesDir(*options_.installDir);
    if (winpath::IsFullyQualified(folder)) {
      d.InstallDirSetting = folder;
    } else {
      MessageDlg(engine::DirNotFullPathText(folder), MsgKind::Error, mbOK);
      // The check failed; a run that nobody watches ends, the main window waits.
      if (d.AutoRunSetting) {
        EndNow(engine::RunOutcome::CheckFailed);
        return false;
      }
    }
  }
  return true;
}

void TInstF1::LogSettings(const std::string& settingsFile) const {
  if (!InstallLog::IsOpen()) return;
  const SetupDescriptor& d = Descriptor;
  InstallLog::Write("Файл настроек " + Quoted(settingsFile) +
                    (platform::FileExists(settingsFile) ? " прочитан" : " не найден"));
  const auto flag = [](bool value) { return value ? "1" : "0"; };
  std::string excluded;
  for (int j = 0; j < d.ExcludeDirCount; ++j) excluded += (j > 0 ? ", " : "") + d.ExcludeDirs[j];
  InstallLog::Write(
      "Настройки: InstallDir=" + Quoted(d.InstallDirSetting) +
      ", AutoRun=" + flag(d.AutoRunSetting) + ", SelectDialog=" + flag(d.SelectDialogSetting) +
      ", FinalMessage=" + flag(d.FinalMessageSetting) + ", StartMenu=" + flag(d.StartMenuSetting) +
      ", Desktop=" + flag(d.DesktopSetting) + ", Run=" + flag(d.RunSetting) +
      ", Params=" + Quoted(d.ParamsSetting) + ", ExcludeDir=" + excluded);
  switch (options_.silence) {
    case StartOptions::Silence::None:
      break;
    case StartOptions::Silence::Silent:
      InstallLog::Write("Установка без вопросов: показывается только окно хода установки");
      break;
    case StartOptions::Silence::VerySilent:
      InstallLog::Write("Установка без вопросов и без окон");
      break;
  }
}

void TInstF1::LogFolders() const {
  const SetupDescriptor& d = Descriptor;
  const bool common = options_.allUsers || platform::RunsAsSystemAccount();
  const std::string whose = common ? " (общий для всех пользователей)" : "";
  if (platform::RunsAsSystemAccount())
    InstallLog::Write("Программа запущена от имени системы: ярлыки - для всех пользователей");
  InstallLog::Write("Каталог Program Files: " + Quoted(d.ProgramFilesDir));
  InstallLog::Write("Системный каталог: " + Quoted(d.SystemDir));
  InstallLog::Write("Каталог \"Программы\" меню \"Пуск\": " + Quoted(d.ProgramsDir) + whose);
  InstallLog::Write("Рабочий стол: " + Quoted(d.DesktopDir) + whose);
}

void TInstF1::Inform(const std::string& text) {
  if (options_.Silent()) {
    InstallLog::Write("Сообщение (не показано): " + text);
    return;
  }
  MessageDlg(text, MsgKind::Information, mbOK);
}

std::optional<std::string> FileDateText(const std::string& path) {
  const auto written = platform::GetLastWriteTime(path);
  if (!written) return std::nullopt;
  // The DOS date-time is local time; outside its range the date cannot be given.
  const auto first = platform::DosToUnixTime((0u << 25) | (1u << 21) | (1u << 16));
  const auto last = platform::DosToUnixTime((127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) |
                                            (59u << 5) | 29u);
  if (!first || !last || *written < *first || *written > *last + 1) return std::nullopt;
  const uint32_t dos = platform::UnixToDosTime(*written);
  const unsigned day = (dos >> 16) & 0x1F, month = (dos >> 21) & 0x0F, year = 1980 + (dos >> 25);
  char text[16];
  std::snprintf(text, sizeof text, "%02u.%02u.%04u", day, month, year);
  return std::string(text);
}

// The volumes 1..VolumeCount must all be there; at the first missing one the program says
// so and ends without showing its window.
bool TInstF1::CheckVolumes() {
  for (int32_t n = 1; n <= Descriptor.VolumeCount; ++n) {
    const std::string name = Descriptor.ArchiveName + engine::VolumeSuffix(n);
    if (platform::FileExists(winpath::Join(Descriptor.SourceDir, name))) continue;
    MessageDlg("Не найден файл " + name + ".\r\nВыполнить установку " + Descriptor.ProductNounGen +
                   " " + Descriptor.ProductName + " невозможно.",
               MsgKind::Error, mbOK);
    // A run that nobody watches ends with the code of a failed check.
    EndNow(Descriptor.AutoRunSetting ? engine::RunOutcome::CheckFailed : engine::RunOutcome::Left);
    return false;
  }
  return true;
}

void TInstF1::SetVersionLine() {
  const auto date = FileDateText(winpath::Join(Descriptor.SourceDir, Descriptor.ArchiveName));
  Label6->SetCaption(date ? "Версия " + Descriptor.ProductVersion + " от " + *date : "");
}

void TInstF1::PrepareEnvironmentWindow() {
  const SetupDescriptor& d = Descriptor;
  if (d.EnvListLocked) InstF4->CheckListBox1->OnClickCheck = nullptr;
  if (d.EnvCount > 0) {
    InstF4->SetCaption(d.EnvDialogCaption);
    InstF4->StaticText1->SetCaption(d.EnvDialogPrompt);
    InstF4->SetClientHeight(InstF4->Panel1->Height() + InstF4->StaticText1->Height() +
                            d.EnvDialogExtraHeight);
  }
  for (int i = 0; i < d.EnvCount; ++i) InstF4->CheckListBox1->AddItem(d.EnvNames[i]);
  // Every environment is ticked unless [ExcludeDir] names it.
  for (int i = 0; i < d.EnvCount; ++i) {
    InstF4->CheckListBox1->SetChecked(i, true);
    const std::string id = platform::AnsiUpper(d.EnvIds[i]);
    for (int j = 0; j < d.ExcludeDirCount; ++j) {
      if (platform::AnsiUpper(d.ExcludeDirs[j]) == id) {
        InstF4->CheckListBox1->SetChecked(i, false);
        break;
      }
    }
  }
}

// One setup at a time: the lock is taken before anything else and held until the process
// ends (the system releases it however the process ends). False when another setup holds
// it: the program says so and ends.
bool TInstF1::TakeSetupLock() {
  // The lock and the messages before the compiled-in values carry the product's names.
  SetupDescriptor names;
  if (product_.AssignValues) product_.AssignValues(names);
  SetupDescriptor& d = Descriptor;
  d.CompanyName = names.CompanyName;
  d.ProductName = names.ProductName;
  d.ProductNounGen = names.ProductNounGen;
  setupLock_ = platform::MachineLock::TryAcquire(engine::own::LockName());
  if (setupLock_) return true;
  MessageDlg(engine::AnotherSetupRunningText(), MsgKind::Error, mbOK);
  EndNow(engine::RunOutcome::AnotherSetupRunning);
  return false;
}

bool TInstF1::ReportRecovery(const engine::RecoveryResult& result) {
  using Outcome = engine::RecoveryResult::Outcome;
  switch (result.outcome) {
    case Outcome::RolledBack:
      Inform(engine::RecoveredText() + (result.damagedJournal ? engine::DamagedJournalNote() : ""));
      return true;
    case Outcome::RolledForward:
      Inform(engine::RolledForwardText());
      return true;
    case Outcome::Failed:
      MessageDlg(engine::RecoveryFailedText(result.failedPaths), MsgKind::Error, mbOK);
      break;
    case Outcome::UnknownVersion:
      MessageDlg(engine::UnknownJournalText(platform::RegReadLocalMachine32(
                                                engine::own::SetupKey(),
                                                std::string(engine::own::kPendingRunValue))
                                                .value_or(std::string(engine::own::kJournalFile))),
                 MsgKind::Error, mbOK);
      break;
  }
  EndNow(engine::RunOutcome::RecoveryFailed);
  return false;
}

void TInstF1::EndNow(engine::RunOutcome outcome) {
  engine::Outcome = outcome;
  SetWindowState(TWindowState::Minimized);
  Application->Terminate();
}

void TInstF1::FormCreate() {
  if (!TakeSetupLock()) return;
  // A run that was stopped (a killed setup, a machine that lost power) is undone or
  // finished before anything else: it needs no volume and no settings.
  if (const auto recovered = engine::RecoverUnfinishedRun()) {
    if (!ReportRecovery(*recovered)) return;
  }
  SetupDescriptor& d = Descriptor;
  d.SourceDir = winpath::DropTrailingBackslash(winpath::FolderOf(programPath_));

  d.ProgramFilesDir = platform::RegReadLocalMachine("SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                                                    "ProgramFilesDir")
                          .value_or("");
  FindProgramFilesOnDrives(d.ProgramFilesDir);
  for (char letter = 'C'; letter <= 'Z' && d.ProgramFilesDir.empty(); ++letter) {
    const std::string root = std::string(1, letter) + ":";
    if (platform::DirectoryExists(root)) d.ProgramFilesDir = root;
  }

  ReadSettings();
  if (!ApplyStartOptions()) return;
  LogSettings(winpath::ChangeExtension(programPath_, ".ini"));

  d.SystemDir = platform::SystemDirectory();
  // The system account's own folders belong to a profile no pupil ever sees: such a run
  // installs for every user, as /ALLUSERS asks.
  const bool common = options_.allUsers || platform::RunsAsSystemAccount();
  using platform::SpecialFolder;
  d.ProgramsDir =
      platform::GetSpecialFolder(common ? SpecialFolder::CommonPrograms : SpecialFolder::Programs)
          .value_or("");
  d.DesktopDir =
      platform::GetSpecialFolder(common ? SpecialFolder::CommonDesktop : SpecialFolder::Desktop)
          .value_or("");
  LogFolders();

  d.VolumeCount = product_.VolumeCount;
  Label1->SetFontColor(kTitleColor);
  for (TLabel* label : {Label3, Label4, Label6}) label->SetFontColor(Label1->Font().Color);
  d.FileExtCount = 0;

  Application->Title = product_.ApplicationTitle;
  SetCaption(product_.Caption);
  d.ProductVersion = product_.Version;
  Label1->SetCaption(product_.Title);
  Label3->SetCaption(product_.Subtitle);
  Label4->SetCaption(product_.AuthorLine);
  Label5->SetCaption(product_.FolderPrompt);

  Edit1->SetText(d.ProgramFilesDir + product_.ProposedSubfolder);

  if (product_.AssignValues) product_.AssignValues(d);

  // The folder field starts 20 pixels right of its prompt and keeps its right edge.
  const int right = Edit1->Left() + Edit1->Width();
  const int left = Label5->Left() + Label5->Width() + 20;
  Edit1->SetBounds(left, Edit1->Top(), right - left, Edit1->Height());

  d.ArchiveName = winpath::ChangeExtension(winpath::FileNameOf(programPath_), ".dat");
  if (!CheckVolumes()) return;

  Label2->SetCaption(Label1->Caption());
  SetVersionLine();
  Button2->SetCaption("Описание " + d.ProductNounGen);
  d.InstallCaption = "Установка " + d.ProductName;

  if (!platform::FileExists(winpath::Join(d.SourceDir, "readme.txt"))) {
    Button2->Hide();
    Button3->SetLeft(Button2->Left());
  }
  if (!platform::FileExists(winpath::Join(d.SourceDir, "license.txt"))) Button3->Hide();

  // The other windows belong to the application and stay hidden until they are needed.
  InstF2 = new TInstF2(Application);
  engine::InstF3 = new engine::TInstF3(Application);
  InstF4 = new TInstF4(Application);
  PrepareEnvironmentWindow();

  if (!d.InstallDirSetting.empty()) Edit1->SetText(d.InstallDirSetting);

  // A silent run never shows this window, so the automatic start begins here rather than
  // when the window is shown.
  if (options_.Silent()) {
    Application->ShowMainForm = false;
    Timer1->SetEnabled(true);
  }
}

}  // namespace front
