// Deleting files at the next start of the system: MoveFileEx with MOVEFILE_DELAY_UNTIL_REBOOT
// (an administrator's call), which Windows records in the value PendingFileRenameOperations
// of HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Session Manager: pairs of NT paths
// ("\??\C:\..."), a source and a target, where an empty target means "delete".
#include <vector>

#include "platform/win32/wide.h"

namespace platform {

FsError DeleteFileAtReboot(const std::string& path) {
  std::wstring wide;
  if (!win32::ToWidePath(path, &wide)) return FsError::Invalid;
  // Windows would record a path that is not there; a mistaken path is told here instead.
  if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) return win32::LastError();
  return MoveFileExW(wide.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) ? FsError::None
                                                                         : win32::LastError();
}

std::vector<std::string> FilesDeletedAtReboot() {
  std::vector<std::string> files;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager", 0,
                    KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return files;
  DWORD type = 0;
  DWORD size = 0;
  const wchar_t* name = L"PendingFileRenameOperations";
  std::vector<wchar_t> data;
  if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      type == REG_MULTI_SZ) {
    data.resize(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
        ERROR_SUCCESS)
      data.clear();
    else
      data.resize(size / sizeof(wchar_t));
  }
  RegCloseKey(key);
  // The texts one after another, each ending in a null; unlike other multi-strings, the
  // target of a deletion is an empty text, so the value is split by its size, not at the
  // first empty text.
  std::vector<std::wstring> texts;
  std::wstring current;
  for (const wchar_t c : data) {
    if (c == L'\0') {
      texts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  for (size_t i = 0; i + 1 < texts.size(); i += 2) {
    if (texts[i].empty() || !texts[i + 1].empty()) continue;  // the end, or a rename
    std::wstring source = texts[i];
    if (source.rfind(L"\\??\\", 0) == 0) source.erase(0, 4);
    files.push_back(win32::FromWide(source));
  }
  return files;
}

}  // namespace platform
