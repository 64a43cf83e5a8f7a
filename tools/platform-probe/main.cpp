// platform-probe: prints what the platform layer finds: the program's own path, the system,
// Programs-menu and desktop folders, Program Files from the registry, each drive with its
// type and volume label, and the code pages. Natively, drive C: is the sandbox named by
// SETUP_SANDBOX; under Wine it is the prefix's drive.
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
  Line("current folder", platform::CurrentDirectory());
  Line("system folder", platform::SystemDirectory());
  Line("Programs menu", OrNone(platform::GetSpecialFolder(platform::SpecialFolder::Programs)));
  Line("desktop", OrNone(platform::GetSpecialFolder(platform::SpecialFolder::Desktop)));
  Line("Program Files", OrNone(platform::RegReadLocalMachine(
                            "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir")));
  for (char letter : platform::DriveLetters()) {
    const std::string root = std::string(1, letter) + ":";
    const auto label = platform::GetVolumeLabel(root);
    const std::string text = std::string(DriveTypeName(platform::GetDriveType(root))) + ", label " +
                             (label ? "\"" + *label + "\"" : std::string("unreadable"));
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
