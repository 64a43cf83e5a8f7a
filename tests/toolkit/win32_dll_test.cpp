// Where the Win32 backend's DLLs come from: once the search is limited to the system folder,
// a DLL beside the program is no longer loaded by name, and the common controls that the
// backend loaded are the system folder's.
#include <gtest/gtest.h>

#include <cwctype>
#include <string>

#include "toolkit/win32/wintk.h"

namespace toolkit::win32 {
namespace {

std::wstring Lower(std::wstring s) {
  for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
  return s;
}

TEST(Win32Libraries, ADllBesideTheProgramIsNotLoadedOnceTheSearchIsRestricted) {
  HMODULE planted = LoadLibraryW(L"toolkit_planted.dll");
  ASSERT_NE(planted, nullptr) << "the test's DLL is not beside the program";
  FreeLibrary(planted);

  RestrictDllSearchToSystemFolder();
  HMODULE again = LoadLibraryW(L"toolkit_planted.dll");
  EXPECT_EQ(again, nullptr) << "the DLL beside the program is still found";
  if (again != nullptr) FreeLibrary(again);

  // Back to the usual search for the tests that follow.
  using SetDefaultDirs = BOOL(WINAPI*)(DWORD);
  auto set = SystemFunction<SetDefaultDirs>(L"kernel32.dll", "SetDefaultDllDirectories");
  ASSERT_NE(set, nullptr);
  set(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}

TEST(Win32Libraries, TheCommonControlsComeFromTheSystemFolder) {
  HMODULE comctl = GetModuleHandleW(L"comctl32.dll");
  ASSERT_NE(comctl, nullptr) << "the backend did not load the common controls";
  wchar_t path[MAX_PATH], folder[MAX_PATH];
  const DWORD n = GetModuleFileNameW(comctl, path, MAX_PATH);
  const UINT f = GetSystemDirectoryW(folder, MAX_PATH);
  ASSERT_GT(n, 0u);
  ASSERT_GT(f, 0u);
  EXPECT_EQ(Lower(std::wstring(path, n)), Lower(std::wstring(folder, f) + L"\\comctl32.dll"));
}

}  // namespace
}  // namespace toolkit::win32
