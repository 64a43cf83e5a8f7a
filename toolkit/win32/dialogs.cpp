// The Win32 backend's boxes and dialogs: the toolkit's own message box and folder-selection
// forms (the system's message box cannot carry the Russian button texts), the system's box
// for the archive reader's plain English boxes, the shell's open-file dialog and folder
// browser, and a picture of the screen.

// windows.h first: the other system headers build on it.
// clang-format off
#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>
// clang-format on

#include <cstdio>
#include <vector>

#include "platform/platform.h"
#include "toolkit/msgform.h"
#include "toolkit/win32/wintk.h"

namespace toolkit::win32 {

ModalResult ShowMessageDlg(const std::string& text, MsgKind kind, unsigned buttons) {
  auto form = CreateMessageForm(text, KindCaption(kind), kind, buttons);
  const ModalResult result = form->ShowModal();
  return result == ModalResult::None ? ModalResult::Cancel : result;
}

ModalResult ShowPlainBox(const std::string& text, const std::string& caption,
                         PlainButtons buttons) {
  const UINT type = buttons == PlainButtons::OK         ? MB_OK
                    : buttons == PlainButtons::OKCancel ? MB_OKCANCEL
                                                        : MB_YESNO;
  switch (MessageBoxW(ActiveFormHandle(), Wide(text).c_str(), Wide(caption).c_str(),
                      type | MB_TASKMODAL)) {
    case IDOK:
      return ModalResult::OK;
    case IDYES:
      return ModalResult::Yes;
    case IDNO:
      return ModalResult::No;
    default:
      return ModalResult::Cancel;
  }
}

namespace {

// The open-file dialog's DLL is loaded when the dialog is first asked for, not imported: it
// is seldom shown, and loading it with the program (with the common dialog's own start-up)
// is paid at every start, under Wine some 20 ms.
using GetOpenFileNameFn = BOOL(WINAPI*)(LPOPENFILENAMEW);
GetOpenFileNameFn OpenFileNameFunction() {
  static const auto function =
      FunctionOf<GetOpenFileNameFn>(LoadSystemLibrary(L"comdlg32.dll"), "GetOpenFileNameW");
  return function;
}

}  // namespace

std::optional<std::string> ShowOpenFileDialog(const std::string& title, const std::string& filter,
                                              const std::string& initialDir) {
  // "Description|pattern|..." becomes the NUL-separated list the dialog wants.
  std::wstring filters = Wide(filter);
  for (wchar_t& c : filters)
    if (c == L'|') c = L'\0';
  filters.push_back(L'\0');
  filters.push_back(L'\0');
  std::vector<wchar_t> file(32768, L'\0');
  const std::wstring wtitle = Wide(title);
  std::wstring dir = Wide(initialDir);
  if (dir.size() == 2 && dir[1] == L':') dir += L'\\';
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = ActiveFormHandle();
  ofn.lpstrFilter = filters.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrInitialDir = dir.empty() ? nullptr : dir.c_str();
  ofn.lpstrTitle = wtitle.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  const GetOpenFileNameFn getOpenFileName = OpenFileNameFunction();
  if (getOpenFileName == nullptr || !getOpenFileName(&ofn)) return std::nullopt;
  return Narrow(file.data(), wcslen(file.data()));
}

namespace {

int CALLBACK BrowseCallback(HWND hwnd, UINT msg, LPARAM, LPARAM data) {
  if (msg == BFFM_INITIALIZED && data != 0) SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, data);
  return 0;
}

}  // namespace

std::optional<std::string> ShowFolderBrowser(const std::string& caption,
                                             const std::string& startDir, bool allowCreate) {
  // The new-style browser with its "Make New Folder" button needs COM in this thread.
  static const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  (void)com;
  std::wstring start = Wide(startDir);
  if (start.size() == 2 && start[1] == L':') start += L'\\';
  const std::wstring title = Wide(caption);
  std::vector<wchar_t> name(MAX_PATH, L'\0');
  BROWSEINFOW bi{};
  bi.hwndOwner = ActiveFormHandle();
  bi.pszDisplayName = name.data();
  bi.lpszTitle = title.c_str();
  bi.ulFlags = BIF_RETURNONLYFSDIRS |
               (allowCreate ? BIF_NEWDIALOGSTYLE | BIF_EDITBOX : BIF_NONEWFOLDERBUTTON);
  bi.lpfn = &BrowseCallback;
  bi.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(start.c_str());
  PIDLIST_ABSOLUTE pidl = SHBrowseForFolderW(&bi);
  if (pidl == nullptr) return std::nullopt;
  std::vector<wchar_t> path(MAX_PATH * 4, L'\0');
  const BOOL ok = SHGetPathFromIDListW(pidl, path.data());
  CoTaskMemFree(pidl);
  if (!ok) return std::nullopt;
  std::string result = Narrow(path.data(), wcslen(path.data()));
  if (result.size() > 2 && result.back() == '\\') result.pop_back();
  return result;
}

std::optional<std::string> ShowSelectDirectory(const std::string& caption,
                                               const std::string& startDir) {
  TSelectDirForm form(nullptr, caption, startDir);
  if (form.ShowModal() != ModalResult::OK) return std::nullopt;
  return form.Directory();
}

bool SaveScreen(const std::string& bmpPath) {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = h;  // bottom-up, as BMP files store rows
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = false;
  if (dib != nullptr) {
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, w, h, screen, 0, 0, SRCCOPY);
    GdiFlush();
    const DWORD stride = ((static_cast<DWORD>(w) * 3 + 3) / 4) * 4;
    const DWORD imageSize = stride * static_cast<DWORD>(h);
    BITMAPFILEHEADER fh{};
    fh.bfType = 0x4D42;  // "BM"
    fh.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    fh.bfSize = fh.bfOffBits + imageSize;
    bi.bmiHeader.biSizeImage = imageSize;
    std::wstring path = Wide(bmpPath);
    if (FILE* f = _wfopen(path.c_str(), L"wb")) {
      ok = fwrite(&fh, sizeof(fh), 1, f) == 1 &&
           fwrite(&bi.bmiHeader, sizeof(bi.bmiHeader), 1, f) == 1 &&
           fwrite(bits, 1, imageSize, f) == imageSize;
      ok = (fclose(f) == 0) && ok;
    }
    SelectObject(mem, old);
    DeleteObject(dib);
  }
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return ok;
}

}  // namespace toolkit::win32
