// Inside the Win32 backend: what its files share (text conversion, fonts, the window of a
// control, the message pump with the toolkit's keyboard rules).
#pragma once

#include <windows.h>
#undef MessageBox

#include <optional>
#include <string>
#include <string_view>

#include "toolkit/backend.h"

namespace toolkit::win32 {

std::wstring Wide(std::string_view utf8);
std::string Narrow(const wchar_t* wide, size_t length);
std::string WindowText(HWND hwnd);

HFONT FontHandle(const TFont& font);
COLORREF ToColorRef(TColor color);

// The window of a windowed control, or nullptr before it exists.
HWND HandleOf(const TControl& control);
// The window of the active form (owner for the system's dialogs), or nullptr.
HWND ActiveFormHandle();

// The boxes and dialogs (dialogs.cpp).
ModalResult ShowMessageDlg(const std::string& text, MsgKind kind, unsigned buttons);
ModalResult ShowPlainBox(const std::string& text, const std::string& caption, PlainButtons buttons);
std::optional<std::string> ShowOpenFileDialog(const std::string& title, const std::string& filter,
                                              const std::string& initialDir);
std::optional<std::string> ShowFolderBrowser(const std::string& caption,
                                             const std::string& startDir, bool allowCreate);
std::optional<std::string> ShowSelectDirectory(const std::string& caption,
                                               const std::string& startDir);

bool SaveScreen(const std::string& bmpPath);

// The backend object, installed when a program links the Win32 backend.
detail::Backend& Win32Backend();

}  // namespace toolkit::win32
