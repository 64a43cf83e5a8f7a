// The window driver on the Win32 API.
// windows.h first: the other system headers build on it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include "toolkit/win32/driver/driver.h"

#include <chrono>
#include <thread>

#include "platform/platform.h"

namespace toolkit::windriver {

namespace {

// Converts through UTF-16 and copies each unit into a wstring, which works because wchar_t on
// Windows is a 16-bit UTF-16 unit.
std::wstring Wide(const std::string& utf8) {
  const std::u16string u16 = platform::Utf8ToUtf16(utf8);
  return std::wstring(u16.begin(), u16.end());
}

std::string Narrow(const std::wstring& wide) {
  return platform::Utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
}

// Gets at most 4095 characters, because WM_GETTEXT counts the terminating NUL in the buffer size.
// `copied` is the count the window reports. A window that does not answer within 2 s, or a failed
// send, gives an empty string, the same as a window with no text.
std::wstring TextOf(HWND h) {
  // WM_GETTEXT with a time limit: a hung window must not hang the driver.
  wchar_t buffer[4096];
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(h, WM_GETTEXT, sizeof buffer / sizeof buffer[0],
                           reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 2000, &copied))
    return {};
  return std::wstring(buffer, copied);
}

// A failed GetClassNameW returns 0, so the result is then an empty string.
std::wstring ClassOf(HWND h) {
  wchar_t buffer[256];
  const int n = GetClassNameW(h, buffer, 256);
  return std::wstring(buffer, n > 0 ? n : 0);
}

// Drops every '&' so that mnemonic marks do not matter: "&Next" and "Next" compare equal.
// FindChild strips both sides.
std::wstring WithoutAmpersands(std::wstring s) {
  std::wstring out;
  for (wchar_t c : s)
    if (c != L'&') out += c;
  return out;
}

// Compares class names without regard to case, so "button" matches "Button".
bool SameClass(const std::wstring& a, const std::wstring& b) {
  return lstrcmpiW(a.c_str(), b.c_str()) == 0;
}

HWND H(Window w) {
  return reinterpret_cast<HWND>(w);
}

// Tests the predicate before checking the clock, so a timeout of 0 still gives exactly one test.
// After that it tests about every 20 ms. With 100 ms that is roughly six tests, and once the
// deadline passes it returns false without testing again.
template <class Pred>
bool Poll(int timeoutMs, Pred pred) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (pred()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// An empty `cls` accepts any class. The caption must match exactly, including case.
struct TopSearch {
  std::wstring caption, cls;
  HWND found = nullptr;
};

// The caption of a top-level window as the system keeps it (no message is sent, so windows
// of other programs cannot make the search wait).
std::wstring CaptionOf(HWND h) {
  wchar_t buffer[1024];
  const int n = GetWindowTextW(h, buffer, 1024);
  return std::wstring(buffer, n > 0 ? n : 0);
}

// Skips hidden windows. It returns FALSE at the first match, which stops EnumWindows, so `found`
// holds the first visible match in enumeration order.
BOOL CALLBACK TopProc(HWND h, LPARAM lp) {
  auto* s = reinterpret_cast<TopSearch*>(lp);
  if (!IsWindowVisible(h)) return TRUE;
  if (CaptionOf(h) != s->caption) return TRUE;
  if (!s->cls.empty() && !SameClass(ClassOf(h), s->cls)) return TRUE;
  s->found = h;
  return FALSE;
}

// `index` is zero-based among the matching windows: 0 picks the first match and 2 picks the third.
struct ChildSearch {
  std::wstring cls, text;
  int index;
  HWND found = nullptr;
};

// Empty `cls` or `text` matches anything. Each match decrements `index` until it has been used up.
// For example, with index 1 the first match leaves index at 0 and is skipped, and the second match
// is returned. EnumChildWindows also visits grandchildren, so nested controls count too.
BOOL CALLBACK ChildProc(HWND h, LPARAM lp) {
  auto* s = reinterpret_cast<ChildSearch*>(lp);
  if (!s->cls.empty() && !SameClass(ClassOf(h), s->cls)) return TRUE;
  if (!s->text.empty() && WithoutAmpersands(TextOf(h)) != s->text) return TRUE;
  if (s->index-- > 0) return TRUE;
  s->found = h;
  return FALSE;
}

}  // namespace

std::optional<Window> FindTopWindow(const std::string& caption, const std::string& className) {
  TopSearch s{Wide(caption), Wide(className)};
  EnumWindows(&TopProc, reinterpret_cast<LPARAM>(&s));
  if (s.found == nullptr) return std::nullopt;
  return reinterpret_cast<Window>(s.found);
}

std::optional<Window> WaitForWindow(const std::string& caption, const std::string& className,
                                    int timeoutMs) {
  std::optional<Window> w;
  // `w` keeps the last lookup, so on timeout it is nullopt and on success it holds the window
  // found.
  Poll(timeoutMs, [&] { return (w = FindTopWindow(caption, className)).has_value(); });
  return w;
}

bool WaitUntilGone(const std::string& caption, int timeoutMs) {
  // Uses FindTopWindow's default class argument, and compares the caption only against visible
  // windows. A window that is merely hidden therefore counts as gone.
  return Poll(timeoutMs, [&] { return !FindTopWindow(caption).has_value(); });
}

std::optional<Window> FindChild(Window parent, const std::string& className,
                                const std::string& text, int index) {
  ChildSearch s{Wide(className), WithoutAmpersands(Wide(text)), index};
  EnumChildWindows(H(parent), &ChildProc, reinterpret_cast<LPARAM>(&s));
  if (s.found == nullptr) return std::nullopt;
  return reinterpret_cast<Window>(s.found);
}

// Refuses hidden or disabled buttons rather than posting a click they would not act on. Because
// the message is posted, true means only that the click was queued, not that it has been handled.
bool Click(Window button) {
  HWND h = H(button);
  if (!IsWindow(h) || !IsWindowVisible(h) || !IsWindowEnabled(h)) return false;
  return PostMessageW(h, BM_CLICK, 0, 0) != 0;
}

bool SetText(Window control, const std::string& text) {
  const std::wstring w = Wide(text);
  DWORD_PTR result = 0;
  // Returns false if the control does not answer within 5 s.
  return SendMessageTimeoutW(H(control), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(w.c_str()),
                             SMTO_ABORTIFHUNG, 5000, &result) != 0;
}

std::string GetText(Window window) {
  return Narrow(TextOf(H(window)));
}
bool IsEnabled(Window window) {
  return IsWindowEnabled(H(window)) != 0;
}
bool IsVisible(Window window) {
  return IsWindowVisible(H(window)) != 0;
}

// GetWindowRect gives screen coordinates. For a child window, MapWindowPoints converts both
// corners (two POINTs) into its parent's client coordinates. The client rect always starts at 0,0,
// so its right and bottom are the client width and height.
Placement PlacementOf(Window window) {
  RECT r{}, client{};
  GetWindowRect(H(window), &r);
  GetClientRect(H(window), &client);
  if (GetWindowLongW(H(window), GWL_STYLE) & WS_CHILD)
    MapWindowPoints(nullptr, GetParent(H(window)), reinterpret_cast<POINT*>(&r), 2);
  return {r.left, r.top, r.right, r.bottom, client.right, client.bottom};
}

Window OwnerOf(Window window) {
  return reinterpret_cast<Window>(GetWindow(H(window), GW_OWNER));
}

bool PressKey(Window window, unsigned virtualKey) {
  const UINT scan = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
  // The lParam holds a repeat count of 1 in bits 0–15 and the scan code from bit 16. The key-up
  // lParam also sets bit 30 (key was down) and bit 31 (being released).
  const LPARAM down = 1 | (static_cast<LPARAM>(scan) << 16);
  const LPARAM up = down | (1u << 30) | (1u << 31);
  return PostMessageW(H(window), WM_KEYDOWN, virtualKey, down) &&
         PostMessageW(H(window), WM_KEYUP, virtualKey, up);
}

bool ClickAt(Window window, int x, int y) {
  // x and y are client coordinates of `window`, each packed into 16 bits.
  const LPARAM at = MAKELPARAM(x, y);
  return PostMessageW(H(window), WM_LBUTTONDOWN, MK_LBUTTON, at) &&
         PostMessageW(H(window), WM_LBUTTONUP, 0, at);
}

bool RequestClose(Window window) {
  return PostMessageW(H(window), WM_CLOSE, 0, 0) != 0;
}

bool RequestSystemClose(Window window) {
  return PostMessageW(H(window), WM_SYSCOMMAND, SC_CLOSE, 0) != 0;
}

// Asks the window whether a logoff may proceed. nullopt means no answer within 5 s. Otherwise the
// result is true when the window agrees.
std::optional<bool> QueryEndSession(Window window) {
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(H(window), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG,
                           5000, &answer))
    return std::nullopt;
  return answer != 0;
}

bool DroppedDown(Window combo) {
  return SendMessageW(H(combo), CB_GETDROPPEDSTATE, 0, 0) != 0;
}

// Each keystroke becomes a down and an up event. A non-zero virtualKey is used together with its
// scan code. Otherwise `character` is sent as a single UTF-16 unit with KEYEVENTF_UNICODE. For
// example, {0, 'é'} yields two INPUTs. Input goes to whichever window has the focus, and the call
// succeeds only if every event was inserted.
bool TypeKeystrokes(const std::vector<Keystroke>& keys) {
  std::vector<INPUT> inputs;
  for (const Keystroke& k : keys) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    if (k.virtualKey != 0) {
      in.ki.wVk = static_cast<WORD>(k.virtualKey);
      in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(k.virtualKey, MAPVK_VK_TO_VSC));
    } else {
      in.ki.wScan = static_cast<WORD>(k.character);
      in.ki.dwFlags = KEYEVENTF_UNICODE;
    }
    inputs.push_back(in);
    in.ki.dwFlags |= KEYEVENTF_KEYUP;
    inputs.push_back(in);
  }
  if (inputs.empty()) return true;
  return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

Window ForegroundWindow() {
  return reinterpret_cast<Window>(GetForegroundWindow());
}

Window FocusOf(Window window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  const DWORD thread = GetWindowThreadProcessId(H(window), nullptr);
  // Returns 0 when the window's thread cannot be found. The focus reported belongs to the window's
  // own GUI thread and may be null.
  if (thread == 0 || !GetGUIThreadInfo(thread, &info)) return 0;
  return reinterpret_cast<Window>(info.hwndFocus);
}

// width and height are the outer size, frame included. The position and the Z-order are left
// unchanged.
bool Resize(Window window, int width, int height) {
  return SetWindowPos(H(window), nullptr, 0, 0, width, height,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE) != 0;
}

bool Maximize(Window window) {
  return PostMessageW(H(window), WM_SYSCOMMAND, SC_MAXIMIZE, 0) != 0;
}

// Copies the client area from the screen, so anything covering the window appears in the picture.
// A zero-sized client area, or a failed copy, gives an empty Picture.
Picture ClientPicture(Window window) {
  Picture picture;
  RECT client{};
  if (!GetClientRect(H(window), &client) || client.right <= 0 || client.bottom <= 0) return picture;
  POINT origin{0, 0};
  ClientToScreen(H(window), &origin);
  const int w = client.right, h = client.bottom;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = w;
  // A negative height makes row 0 the top row. At 32 bits a row needs no padding, so the pixels
  // are exactly w*h values.
  bi.bmiHeader.biHeight = -h;  // top-down rows
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (dib != nullptr) {
    HGDIOBJ old = SelectObject(mem, dib);
    if (BitBlt(mem, 0, 0, w, h, screen, origin.x, origin.y, SRCCOPY)) {
      GdiFlush();
      const auto* p = static_cast<const uint32_t*>(bits);
      picture.width = w;
      picture.height = h;
      picture.pixels.assign(p, p + static_cast<size_t>(w) * h);
      for (uint32_t& px : picture.pixels) px &= 0xFFFFFF;  // the DIB's 0x00RRGGBB
    }
    SelectObject(mem, old);
    DeleteObject(dib);
  }
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return picture;
}

std::optional<uint32_t> SystemColour(const std::string& name) {
  static const std::pair<const char*, int> kColours[] = {
      {"window", COLOR_WINDOW},   {"btnface", COLOR_BTNFACE},   {"windowtext", COLOR_WINDOWTEXT},
      {"btntext", COLOR_BTNTEXT}, {"graytext", COLOR_GRAYTEXT},
  };
  for (const auto& [n, index] : kColours) {
    if (name != n) continue;
    const COLORREF c = GetSysColor(index);
    // COLORREF stores 0x00BBGGRR. This rebuilds it as 0xRRGGBB: pure red, 0x000000FF, becomes
    // 0xFF0000. An unknown name gives nullopt.
    return (static_cast<uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  }
  return std::nullopt;
}

bool CaretAtEnd(Window edit) {
  const LRESULT length = SendMessageW(H(edit), WM_GETTEXTLENGTH, 0, 0);
  const DWORD sel = static_cast<DWORD>(SendMessageW(H(edit), EM_GETSEL, 0, 0));
  // EM_GETSEL puts the selection start in the low word and the end in the high word. The caret is
  // at the end only when both equal the text length.
  return LOWORD(sel) == length && HIWORD(sel) == length;
}

bool ShowsEndOfText(Window edit) {
  const LRESULT length = SendMessageW(H(edit), WM_GETTEXTLENGTH, 0, 0);
  if (length == 0) return true;
  // Gets the client position of the last character. EM_POSFROMCHAR gives -1 when it has none. The
  // x value is read as a signed short, so text scrolled off to the left gives a negative x. Only
  // the horizontal position is tested.
  const LRESULT at = SendMessageW(H(edit), EM_POSFROMCHAR, static_cast<WPARAM>(length - 1), 0);
  const int x = static_cast<short>(LOWORD(at));
  RECT client{};
  GetClientRect(H(edit), &client);
  return at != -1 && x >= 0 && x < client.right;
}

namespace {

// Adds one "caption [class]" line for each visible top-level window.
BOOL CALLBACK ListProc(HWND h, LPARAM lp) {
  if (IsWindowVisible(h))
    reinterpret_cast<std::vector<std::string>*>(lp)->push_back(Narrow(CaptionOf(h)) + " [" +
                                                               Narrow(ClassOf(h)) + "]");
  return TRUE;
}

// The top-level windows of one process (the visible ones only, or all).
struct ProcessWindows {
  DWORD process = 0;
  bool visibleOnly = true;
  std::vector<Window> windows;
};

BOOL CALLBACK ProcessProc(HWND h, LPARAM lp) {
  auto& found = *reinterpret_cast<ProcessWindows*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  if (pid == found.process && (!found.visibleOnly || IsWindowVisible(h)))
    found.windows.push_back(reinterpret_cast<Window>(h));
  return TRUE;
}

std::vector<Window> WindowsOfProcess(DWORD process, bool visibleOnly) {
  ProcessWindows found{process, visibleOnly, {}};
  EnumWindows(&ProcessProc, reinterpret_cast<LPARAM>(&found));
  return found.windows;
}

}  // namespace

std::vector<std::string> ListWindows() {
  std::vector<std::string> out;
  EnumWindows(&ListProc, reinterpret_cast<LPARAM>(&out));
  return out;
}

std::vector<Window> OwnWindows() {
  return WindowsOfProcess(GetCurrentProcessId(), true);
}

std::vector<Window> OwnWindowsHiddenToo() {
  return WindowsOfProcess(GetCurrentProcessId(), false);
}

std::vector<Window> WindowsOf(uintptr_t program) {
  // `program` is the process handle from StartProgram.
  return WindowsOfProcess(GetProcessId(reinterpret_cast<HANDLE>(program)), true);
}

std::string ClassName(Window window) {
  return Narrow(ClassOf(H(window)));
}

std::vector<std::string> CommandLineArguments() {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(Narrow(args[i]));
  LocalFree(args);
  return out;
}

namespace {

// One argument quoted the way CommandLineToArgvW reads it back.
std::wstring Quote(const std::wstring& arg) {
  // Returns arguments with no space, tab or quote unchanged; an empty argument becomes "".
  // Backslashes are doubled only before a quote or before the closing quote. So `a b\` becomes `"a
  // b\\"`, and `say "hi"` becomes `"say \"hi\""`.
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
    } else if (c == L'"') {
      out.append(slashes * 2 + 1, L'\\');
      slashes = 0;
    } else {
      out.append(slashes, L'\\');
      slashes = 0;
    }
    if (c != L'\\') out += c;
  }
  out.append(slashes * 2, L'\\');
  return out + L"\"";
}

}  // namespace

// The first element names the program. Since no application name is passed, CreateProcessW finds
// it through its search rules. It gets a writable buffer because CreateProcessW may change the
// command line. The result is 0 on failure, when LastError tells why. Otherwise it is the process
// handle that WaitForProgram, StopProgram and WindowsOf take. Only the thread handle is closed
// here.
uintptr_t StartProgram(const std::vector<std::string>& commandLine) {
  if (commandLine.empty()) return 0;
  std::wstring line;
  for (const std::string& arg : commandLine) line += (line.empty() ? L"" : L" ") + Quote(Wide(arg));
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return 0;
  CloseHandle(pi.hThread);
  return reinterpret_cast<uintptr_t>(pi.hProcess);
}

unsigned long LastError() {
  return GetLastError();
}

std::optional<int> WaitForProgram(uintptr_t program, int timeoutMs) {
  HANDLE h = reinterpret_cast<HANDLE>(program);
  // nullopt when the process is still running after timeoutMs, or when the wait fails.
  if (WaitForSingleObject(h, static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0) return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(h, &code);
  return static_cast<int>(code);
}

void StopProgram(uintptr_t program) {
  HANDLE h = reinterpret_cast<HANDLE>(program);
  // Exit code 1. TerminateProcess does not wait for the process to end, so this waits up to 5 s
  // for it to finish.
  TerminateProcess(h, 1);
  WaitForSingleObject(h, 5000);
}

}  // namespace toolkit::windriver
