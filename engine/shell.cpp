// Shell integration and the uninstall list: file-type associations under
// HKEY_CLASSES_ROOT, the program group, the shortcuts, and the uninstall list file that the
// separate uninstaller reads.
#include "engine/shell.h"

#include "engine/decisions.h"
#include "engine/descriptor.h"
#include "engine/fileops.h"
#include "engine/mainstu3.h"
#include "platform/platform.h"
#include "platform/winpath.h"
#include "toolkit/dialogs.h"

namespace engine {

void RegisterFileType(const std::string& extension, const std::string& folder,
                      const std::string& programName, const std::string& description,
                      int32_t iconIndex) {
  const std::string program = winpath::Join(folder, programName);
  const std::pair<std::string, std::string> values[] = {
      {"." + extension, extension},
      {extension, description},
      {extension + "\\DefaultIcon", program + "," + std::to_string(iconIndex)},
      {extension + "\\Shell", "Open"},
      {extension + "\\Shell\\Open", "Open"},
      {extension + "\\Shell\\Open\\command", "\"" + program + "\" \"%1\""},
  };
  for (const auto& [key, value] : values) {
    if (!platform::RegWriteClassesRootDefault(key, value)) return;  // silently, as a whole
  }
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
  for (int i = 0; i < d.FileExtCount; ++i) {
    const TFileExt& type = d.FileExts[i];
    RegisterFileType(type.Extension, type.Folder, type.ProgramName, type.Description,
                     type.IconIndex);
  }
}

void TInstF3::CreateProgramGroup() {
  const SetupDescriptor& d = Descriptor;
  if (!d.StartMenuSetting) return;
  // Without a Programs folder from the shell there is no group to make (the bare
  // subfolder would land at the root of the current drive).
  const std::string group = d.ProgramsDir + d.GroupSubdir;
  if (d.ProgramsDir.empty() || (!platform::DirectoryExists(group) &&
                                platform::CreateDirectory(group) != platform::FsError::None))
    GroupError = GroupErrorText();
}

void TInstF3::CreateShortcuts() {
  const SetupDescriptor& d = Descriptor;
  const std::string desktop = platform::AnsiUpper(d.DesktopDir);
  const std::string programs = platform::AnsiUpper(d.ProgramsDir);
  for (int i = 0; i < d.LinkCount; ++i) {
    const TLink& link = d.Links[i];
    const std::string folder = platform::AnsiUpper(link.Folder);
    if (!d.DesktopSetting && folder == desktop) continue;
    if (!d.StartMenuSetting && !programs.empty() && folder.find(programs) != std::string::npos)
      continue;
    if (platform::FileExists(link.Target)) {
      const std::string file = winpath::Join(link.Folder, link.Name + ".lnk");
      const bool existed = platform::GetAttributes(file).has_value();
      // A folder that is not a full path (the group without a Programs folder) would put
      // the shortcut wherever the current folder is.
      if (winpath::IsAbsolute(link.Folder) && platform::DirectoryExists(link.Folder) &&
          CreateShortcut(link.Target, link.Arguments, link.WorkDir, file)) {
        UninstallList.push_back(file);
        if (!existed) createdFiles_.push_back(file);
      } else {
        NotCreatedLinks += FailureEntry(winpath::Join(link.Folder, link.Name));
      }
    }
    ProgressBar1->SetPosition(ProgressBar1->Position() + 5);
    toolkit::ProcessMessages();
  }
}

void TInstF3::WriteUninstallListFile() {
  const SetupDescriptor& d = Descriptor;
  const std::string file = d.InstallDir + "\\UNINST\\" + d.UninstallLogName;
  std::vector<std::string> lines;
  if (platform::FileExists(file)) {
    // An earlier installation into this folder: its list keeps its header and its order,
    // and takes this run's paths that it does not hold yet.
    ClearReadOnly(file);
    lines = MergeUninstallLists(UninstallLines(ReadWholeFile(file)), UninstallList);
  } else {
    lines = UninstallList;
  }
  ReplaceWholeFile(file, UninstallFileBytes(lines));
  UninstallList.clear();
}

}  // namespace engine
