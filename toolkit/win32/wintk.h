// Inside the Win32 backend: what its files share (text conversion, fonts, the scale of the
// screen, functions found at run time, the window of a control, the boxes and dialogs).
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

// The model's pixels are the design's, at 96 DPI. On the screen they are multiplied by the
// system's DPI / 96, so that positions, sizes and fonts keep their proportions at 120, 144
// or 192 DPI; text metrics and frames go back the other way.
int ScreenDpi();
int Scaled(int designPixels);
int Unscaled(int screenPixels);
int UnscaledUp(int screenPixels);  // rounded up: a measured text still fits

// A function of a module by its name (nullptr when the module or the function is absent).
template <class F>
F FunctionOf(HMODULE module, const char* name) {
  FARPROC found = module != nullptr ? GetProcAddress(module, name) : nullptr;
  // Through the generic function pointer type, which any function pointer converts from.
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(found));
}

// A function of a system DLL that older Windows versions may lack, found at run time
// (nullptr when absent). `module` must already be loaded (kernel32, user32).
template <class F>
F SystemFunction(const wchar_t* module, const char* name) {
  return FunctionOf<F>(GetModuleHandleW(module), name);
}

// Limits the folders that DLLs loaded from now on are searched in to the system folder
// (dllsearch.cpp): a program run from a downloads folder must not load a library planted
// beside it. The hardened entry of the GUI programs calls it first of all.
void RestrictDllSearchToSystemFolder();
// A DLL of the system folder, loaded by its full path (nullptr when it cannot be loaded).
HMODULE LoadSystemLibrary(const wchar_t* name);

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
