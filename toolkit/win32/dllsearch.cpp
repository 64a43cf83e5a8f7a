// Where the program's DLLs come from. A setup program is started from wherever it was
// downloaded to, and with administrator rights: a DLL that Windows looks for in the
// program's own folder first (any that is not one of Windows' known DLLs) could be a planted
// one. So the import table names only known DLLs, the common controls are loaded by their
// full path, and before anything else runs the search for DLLs loaded later (the system's
// own DLLs load more of them, such as uxtheme.dll or version.dll) is limited to the system
// folder.
#include <windows.h>

#include <string>

#include "toolkit/win32/wintk.h"

namespace toolkit::win32 {

void RestrictDllSearchToSystemFolder() {
  // Windows 8 and later, and Windows 7 with its update KB2533623, have it.
  using SetDefaultDirs = BOOL(WINAPI*)(DWORD);
  if (auto set = SystemFunction<SetDefaultDirs>(L"kernel32.dll", "SetDefaultDllDirectories");
      set != nullptr && set(LOAD_LIBRARY_SEARCH_SYSTEM32))
    return;
  // Without it, the current folder at least leaves the search.
  SetDllDirectoryW(L"");
}

HMODULE LoadSystemLibrary(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return nullptr;
  const std::wstring path = std::wstring(folder, n) + L"\\" + name;
  return LoadLibraryExW(path.c_str(), nullptr, 0);
}

}  // namespace toolkit::win32
