// The install action: the checks of the chosen folder, the environment choice, the list of
// archive folders to skip, and the hand-over to the progress window, which runs the
// installation while it is shown.
#include "engine/mainstu3.h"
#include "front/mainstu1.h"
#include "front/mainstu4.h"
#include "platform/platform.h"
#include "platform/winpath.h"

namespace front {

using engine::Descriptor;
using namespace toolkit;

namespace {

bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

size_t CharacterCount(std::string_view utf8) {
  size_t n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

void Refuse(const std::string& text) {
  MessageDlg(text, MsgKind::Error, mbOK);
}

std::string ChooseAnother() {
  return ".\r\nВыберите другой каталог для установки " + Descriptor.ProductNounGen + ".";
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
  if (CharacterCount(folder) > kMaxInstallDirLength) return std::nullopt;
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
    MessageDlg(d.PrevVersionNotice, MsgKind::Warning, mbOK);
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

  for (int i = 0; i < d.RequiredFileCount; ++i) {
    if (!platform::FileExists(d.InstallDir + "\\" + d.RequiredFiles[i])) {
      Refuse(engine::ExpandInstallDir(d.RequiredFilesNotice));
      return;
    }
  }
  if (!platform::DirectoryExists(d.InstallDir)) platform::ForceDirectories(d.InstallDir);
  if (!platform::DirectoryExists(d.InstallDir)) {
    Refuse("Невозможно создать каталог \"" + d.InstallDir + "\"" + ChooseAnother());
    return;
  }
  if (!IsFolderWritable(d.InstallDir)) {
    Refuse("Каталог \"" + d.InstallDir + "\" закрыт на запись" + ChooseAnother());
    return;
  }

  TCheckListBox& environments = *InstF4->CheckListBox1;
  if (d.EnvAutoDetect) {
    for (int i = 0; i < d.EnvCount && i < environments.Count(); ++i)
      environments.SetChecked(i, platform::DirectoryExists(d.InstallDir + "\\" + d.EnvIds[i]));
  }
  if (d.EnvCount > 0 && d.SelectDialogSetting && InstF4->ShowModal() != ModalResult::OK) return;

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

  // The progress window lies directly below this one, as wide, and runs the installation.
  engine::TInstF3& progress = *engine::InstF3;
  progress.SetBounds(Left(), Top() + Height(), Width(), progress.Height());
  progress.ProgressBar1->SetBounds(5, progress.ProgressBar1->Top(), progress.Width() - 10,
                                   progress.ProgressBar1->Height());
  progress.Label1->SetCaption(d.InstallCaption + ": чтение данных...");
  progress.ShowModal();
}

}  // namespace front
