// VI4Diroz.exe of the demonstration: the base product's program that the setup starts after
// an installation. It appends how it was started (its working folder and each argument, a
// line each) to "VI4Diroz.log" beside itself, in UTF-8, and ends; a Windows program
// without a window.
//
//   -- VI4Diroz started
//   working folder: C:\Program Files\LM4
//   argument: first
//   argument: second one
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string>

namespace {

std::string Utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

}  // namespace

int main() {
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring record(self, length);
  record.erase(record.rfind(L'\\') + 1);
  record += L"VI4Diroz.log";

  wchar_t current[MAX_PATH];
  const DWORD currentLength = GetCurrentDirectoryW(MAX_PATH, current);
  std::wstring text =
      L"-- VI4Diroz started\r\nworking folder: " + std::wstring(current, currentLength) + L"\r\n";
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; i < count; ++i) text += L"argument: " + std::wstring(arguments[i]) + L"\r\n";
  LocalFree(arguments);

  HANDLE file = CreateFileW(record.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  const std::string bytes = Utf8(text);
  DWORD written = 0;
  const BOOL ok =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
  return ok && written == bytes.size() ? 0 : 1;
}
