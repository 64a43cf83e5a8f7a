// The system's own folders and drives through the Win32 API. Host-path mapping exists for
// Wine, where the host root is drive Z:.
#include <shlobj.h>

#include <vector>

#include "platform/win32/wide.h"
#include "platform/winpath.h"

namespace platform {

// When the path does not fit, GetModuleFileNameW truncates and returns the buffer size. The buffer
// then doubles, 260 to 520 to 1040 and so on, until the length is smaller than the buffer.
std::string ProgramPath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return win32::FromWide(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

std::string SystemDirectory() {
  wchar_t buffer[MAX_PATH + 1];
  const UINT length = GetSystemDirectoryW(buffer, MAX_PATH + 1);
  // A length above MAX_PATH is the size the call would have needed, so the buffer was too small
  // and nothing is returned.
  if (length == 0 || length > MAX_PATH) return {};
  return winpath::DropTrailingBackslash(win32::FromWide(buffer, length));
}

std::string CurrentDirectory() {
  // Called with no buffer, this returns the size needed including the null. The second call
  // returns the length without it.
  const DWORD needed = GetCurrentDirectoryW(0, nullptr);
  if (needed == 0) return {};
  std::vector<wchar_t> buffer(needed);
  const DWORD length = GetCurrentDirectoryW(needed, buffer.data());
  // A length that is not below the needed size means the directory changed between the two calls,
  // and the result is empty.
  if (length == 0 || length >= needed) return {};
  return winpath::DropTrailingBackslash(win32::FromWide(buffer.data(), length));
}

unsigned AvailableProcessors() {
  DWORD_PTR process = 0, system = 0;
  // A failed call or an empty mask counts as one processor.
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0) return 1;
  unsigned count = 0;
  // Each pass clears the lowest set bit, so the loop counts the set bits. For 0b1011 it runs three
  // times and returns 3.
  for (; process != 0; process &= process - 1) ++count;
  return count;
}

namespace {

int Csidl(SpecialFolder folder) {
  switch (folder) {
    case SpecialFolder::Programs:
      return CSIDL_PROGRAMS;
    case SpecialFolder::Desktop:
      return CSIDL_DESKTOPDIRECTORY;
    case SpecialFolder::CommonPrograms:
      return CSIDL_COMMON_PROGRAMS;
    case SpecialFolder::CommonDesktop:
      return CSIDL_COMMON_DESKTOPDIRECTORY;
  }
  // Reached only for a value outside the four named cases.
  return CSIDL_PROGRAMS;
}

}  // namespace

std::optional<std::string> GetSpecialFolder(SpecialFolder folder) {
  const int csidl = Csidl(folder);
  LPITEMIDLIST items = nullptr;
  // The item list comes from the shell allocator and is freed with CoTaskMemFree once the path is
  // taken.
  if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &items)) || items == nullptr)
    return std::nullopt;
  wchar_t buffer[MAX_PATH];
  // Fails for a folder with no file-system path.
  const bool ok = SHGetPathFromIDListW(items, buffer);
  CoTaskMemFree(items);
  if (!ok) return std::nullopt;
  return winpath::DropTrailingBackslash(win32::FromWide(buffer, wcslen(buffer)));
}

std::string TempDirectory() {
  wchar_t buffer[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  // As in SystemDirectory, a length above MAX_PATH means the path did not fit. GetTempPathW ends
  // its path in a backslash, which is dropped here.
  if (length == 0 || length > MAX_PATH) return {};
  return winpath::DropTrailingBackslash(win32::FromWide(buffer, length));
}

std::vector<char> DriveLetters() {
  std::vector<char> letters;
  const DWORD mask = GetLogicalDrives();
  // Bit i stands for drive 'A' + i. A failed call gives a zero mask and so an empty list.
  for (int i = 0; i < 26; ++i) {
    if (mask & (1u << i)) letters.push_back(static_cast<char>('A' + i));
  }
  return letters;
}

namespace {

// "C:\" for "C:", "c:\" or "C:/"; empty for anything else.
std::wstring RootOf(const std::string& root) {
  if (root.size() < 2 || root.size() > 3 || root[1] != ':') return {};
  if (root.size() == 3 && root[2] != '\\' && root[2] != '/') return {};
  const wchar_t letter = static_cast<wchar_t>(root[0]);
  // Only an ASCII letter passes. Its case is kept, and the API accepts either case.
  if (!((letter >= L'A' && letter <= L'Z') || (letter >= L'a' && letter <= L'z'))) return {};
  return std::wstring{letter, L':', L'\\'};
}

}  // namespace

DriveType GetDriveType(const std::string& root) {
  const std::wstring wide = RootOf(root);
  // A malformed root is reported as having no root directory, as the API reports a missing one.
  if (wide.empty()) return DriveType::NoRootDir;
  switch (GetDriveTypeW(wide.c_str())) {
    case DRIVE_NO_ROOT_DIR:
      return DriveType::NoRootDir;
    case DRIVE_REMOVABLE:
      return DriveType::Removable;
    case DRIVE_FIXED:
      return DriveType::Fixed;
    case DRIVE_REMOTE:
      return DriveType::Remote;
    case DRIVE_CDROM:
      return DriveType::CdRom;
    case DRIVE_RAMDISK:
      return DriveType::RamDisk;
    default:
      return DriveType::Unknown;
  }
}

std::optional<std::string> GetVolumeLabel(const std::string& root) {
  const std::wstring wide = RootOf(root);
  if (wide.empty()) return std::nullopt;
  wchar_t label[MAX_PATH + 1];
  // The label can be empty, and then an empty string is returned, not nullopt.
  if (!GetVolumeInformationW(wide.c_str(), label, MAX_PATH + 1, nullptr, nullptr, nullptr, nullptr,
                             0)) {
    return std::nullopt;
  }
  return win32::FromWide(label, wcslen(label));
}

// Does nothing on Windows.
void SetSandboxRoot(const std::string&) {
  // Drive C: is the real one on Windows.
}

std::string HostToWindowsPath(const std::string& hostPath) {
  if (hostPath.empty() || hostPath[0] != '/') return hostPath;
  // "/home/a/" becomes "Z:\home\a\" and then "Z:\home\a". "/" becomes "Z:\" and then "Z:". A path
  // not starting with "/" comes back unchanged.
  return winpath::DropTrailingBackslash("Z:" + winpath::ToBackslashes(hostPath));
}

std::string WindowsToHostPath(const std::string& windowsPath) {
  const std::string path = winpath::ToBackslashes(windowsPath);
  // A path on any other drive comes back as given, with its own separators.
  if (path.size() < 2 || (path[0] != 'Z' && path[0] != 'z') || path[1] != ':') return windowsPath;
  std::string host = path.substr(2);
  for (char& c : host) {
    if (c == '\\') c = '/';
  }
  // "Z:\home\a" becomes "/home/a", and "Z:" or "Z:\" becomes "/".
  return host.empty() ? "/" : host;
}

CodePages SystemCodePages() {
  // Holds the ANSI code page first and the OEM code page second.
  return CodePages{GetACP(), GetOEMCP()};
}

}  // namespace platform
