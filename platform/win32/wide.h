// Inside the Win32 backend: UTF-8 paths to the wide-character API and back, and the
// system's error codes in the platform's terms.
#pragma once

#include <windows.h>

#include <string>

#include "platform/platform.h"

namespace platform::win32 {

// The UTF-16 form of a UTF-8 text; false for text that is not valid UTF-8.
bool ToWide(const std::string& utf8, std::wstring* wide);
std::string FromWide(const wchar_t* wide, size_t length);
inline std::string FromWide(const std::wstring& wide) {
  return FromWide(wide.data(), wide.size());
}

// A path for the API: "/" and "\" alike, and a bare drive "C:" made its root "C:\" (alone,
// "C:" would mean the current folder of that drive).
bool ToWidePath(const std::string& path, std::wstring* wide);

FsError FromWin32Error(DWORD error);
inline FsError LastError() {
  return FromWin32Error(GetLastError());
}

}  // namespace platform::win32
