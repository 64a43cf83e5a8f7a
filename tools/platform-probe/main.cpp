// platform-probe: prints what the platform layer finds: the program's own path and command
// line, the account and desktop it runs with, the system, temporary, Programs-menu and
// desktop folders (the user's and all users'), Program Files from the registry, each drive
// with its type, volume label and free space, and the code pages. Natively, drive C: is the
// sandbox named by SETUP_SANDBOX; under Wine it is the prefix's drive.
#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace {

const char* DriveTypeName(platform::DriveType type) {
  switch (type) {
    case platform::DriveType::Unknown:
      return "unknown";
    case platform::DriveType::NoRootDir:
      return "no root";
    case platform::DriveType::Removable:
      return "removable";
    case platform::DriveType::Fixed:
      return "fixed";
    case platform::DriveType::Remote:
      return "remote";
    case platform::DriveType::CdRom:
      return "CD-ROM";
    case platform::DriveType::RamDisk:
      return "RAM disk";
  }
  return "?";
}

void Line(const char* what, const std::string& value) {
  std::printf("%-22s %s\n", what, value.c_str());
}

std::string OrNone(const std::optional<std::string>& value) {
  return value ? *value : "(none)";
}

}  // namespace

int main() {
  Line("program", platform::ProgramPath());
  Line("short form", OrNone(platform::ShortPathName(platform::ProgramPath())));
  Line("command line", platform::CommandLine());
  Line("system account", platform::RunsAsSystemAccount() ? "yes" : "no");
  Line("interactive desktop", platform::HasInteractiveDesktop() ? "yes" : "no");
  Line("current folder", platform::CurrentDirectory());
  Line("system folder", platform::SystemDirectory());
  Line("Programs menu", OrNone(platform::GetSpecialFolder(platform::SpecialFolder::Programs)));
  Line("desktop", OrNone(platform::GetSpecialFolder(platform::SpecialFolder::Desktop)));
  Line("all users' Programs",
       OrNone(platform::GetSpecialFolder(platform::SpecialFolder::CommonPrograms)));
  Line("all users' desktop",
       OrNone(platform::GetSpecialFolder(platform::SpecialFolder::CommonDesktop)));
  Line("temporary folder", platform::TempDirectory());
  Line("Program Files", OrNone(platform::RegReadLocalMachine(
                            "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir")));
  for (char letter : platform::DriveLetters()) {
    const std::string root = std::string(1, letter) + ":";
    const auto label = platform::GetVolumeLabel(root);
    const auto space = platform::GetDiskSpace(root);
    const std::string text =
        std::string(DriveTypeName(platform::GetDriveType(root))) + ", label " +
        (label ? "\"" + *label + "\"" : std::string("unreadable")) +
        (space ? ", " + std::to_string(space->freeBytes / (1024 * 1024)) +
                     " MB free, clusters of " + std::to_string(space->clusterBytes)
               : std::string(", free space unknown"));
    Line(("drive " + root).c_str(), text);
  }
  const platform::CodePages pages = platform::SystemCodePages();
  Line("system ANSI code page", std::to_string(pages.ansi));
  Line("system OEM code page", std::to_string(pages.oem));
  Line("setup's code pages",
       "ANSI 1251 (" + platform::Cp1251ToUtf8("\xD0\xF3\xF1\xF1\xEA\xE8\xE9") + "), OEM 866 (" +
           platform::Cp866ToUtf8("\x90\xE3\xE1\xE1\xAA\xA8\xA9") + ")");
  return 0;
}
