// e2e_probe.exe: what the end-to-end scenarios ask of Windows itself, beside setup.exe, in
// the scenario's prefix. Output is UTF-8.
//
//   e2e_probe link FILE.lnk...   each shortcut as the shell's link object reads it: three
//                                lines "target: ", "arguments: ", "working folder: "
//                                (or "unreadable: FILE")
//   e2e_probe classes KEY...     the default value of each key under HKEY_CLASSES_ROOT, a
//                                line each ("<absent>" when there is none)
//   e2e_probe value KEY NAME     a string value under HKEY_LOCAL_MACHINE in the 32-bit view
//                                (the setup's own values), or "<absent>"
//   e2e_probe hold FILE          holds FILE open without any sharing, as a running program
//                                holds its files, in a window captioned "Файл занят: NAME",
//                                and says "holding FILE"; closing the window releases the
//                                file and ends the program
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

void Print(const std::wstring& line) {
  const std::string bytes = platform::Utf16ToUtf8(std::u16string(line.begin(), line.end())) + "\n";
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

int Links(const std::vector<std::wstring>& files) {
  CoInitialize(nullptr);
  int status = 0;
  for (const std::wstring& name : files) {
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    wchar_t target[MAX_PATH] = L"", arguments[1024] = L"", folder[MAX_PATH] = L"";
    const bool read =
        SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(name.c_str(), STGM_READ)) &&
        SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH)) &&
        SUCCEEDED(link->GetArguments(arguments, 1024)) &&
        SUCCEEDED(link->GetWorkingDirectory(folder, MAX_PATH));
    if (read) {
      Print(L"target: " + std::wstring(target));
      Print(L"arguments: " + std::wstring(arguments));
      Print(L"working folder: " + std::wstring(folder));
    } else {
      Print(L"unreadable: " + name);
      status = 1;
    }
    if (file) file->Release();
    if (link) link->Release();
  }
  return status;
}

int Classes(const std::vector<std::wstring>& keys) {
  for (const std::wstring& key : keys) {
    wchar_t value[1024];
    DWORD size = sizeof value;
    const LONG result =
        RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size);
    Print(result == ERROR_SUCCESS ? std::wstring(value) : L"<absent>");
  }
  return 0;
}

int Value(const std::wstring& key, const std::wstring& name) {
  HKEY handle = nullptr;
  wchar_t value[1024] = {};
  DWORD size = sizeof value - sizeof(wchar_t);
  DWORD type = 0;
  const bool found =
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &handle) ==
          ERROR_SUCCESS &&
      RegQueryValueExW(handle, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value),
                       &size) == ERROR_SUCCESS &&
      type == REG_SZ;
  if (handle) RegCloseKey(handle);
  Print(found ? std::wstring(value) : L"<absent>");
  return 0;
}

HANDLE heldFile = INVALID_HANDLE_VALUE;

LRESULT CALLBACK HolderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    CloseHandle(heldFile);
    DestroyWindow(window);
    return 0;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

int Hold(const std::wstring& path) {
  heldFile = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (heldFile == INVALID_HANDLE_VALUE) {
    Print(L"cannot hold " + path);
    return 1;
  }
  Print(L"holding " + path);  // the scenario starts the setup once it reads this
  std::fflush(stdout);
  WNDCLASSW wc{};
  wc.lpfnWndProc = HolderProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = L"E2EHolder";
  RegisterClassW(&wc);
  const std::wstring caption = L"Файл занят: " + path.substr(path.rfind(L'\\') + 1);
  CreateWindowW(wc.lpszClassName, caption.c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 80,
                nullptr, nullptr, wc.hInstance, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  const std::vector<std::wstring> args(argv, argv + count);
  LocalFree(argv);
  if (args.size() >= 3 && args[1] == L"link") return Links({args.begin() + 2, args.end()});
  if (args.size() >= 3 && args[1] == L"classes") return Classes({args.begin() + 2, args.end()});
  if (args.size() == 3 && args[1] == L"hold") return Hold(args[2]);
  if (args.size() == 4 && args[1] == L"value") return Value(args[2], args[3]);
  std::fputs("usage: e2e_probe link FILE.lnk... | classes KEY... | value KEY NAME | hold FILE\n",
             stderr);
  return 3;
}
