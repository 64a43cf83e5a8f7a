// The Win32 backend: the model mirrored into real windows.
//
// Forms are top-level windows of our own class, panels child windows of another; buttons,
// edit fields, memos, static texts, lists, combo boxes and progress bars are the system's
// controls; labels, bevels and icons have no window and are painted by their parent in
// drawing order (so a transparent label can lie over another, as the setup's shadowed title
// does). Windows are made when a form is first shown. A program that sets
// Application->Title gets the application's own window, as the form library has: a window
// of no size that owns the forms, so the task bar shows one button with the title rather
// than a button per form with its caption. Keyboard input goes through the
// model's rules (key preview, default and cancel buttons) in the message pump before the
// system sees it. All text passes through the wide-character API, converted from UTF-8.
// The model's 96-DPI design is scaled to the system's DPI on the way to the screen (and
// measured text and frames back), so the windows keep their look at any DPI.

// windows.h first: the other system headers build on it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <tuple>
#include <unordered_map>

#include "platform/platform.h"
#include "toolkit/msgform.h"
#include "toolkit/win32/wintk.h"

namespace toolkit::win32 {

// ---------------------------------------------------------------------------------------
// Text, fonts, colours
// ---------------------------------------------------------------------------------------

std::wstring Wide(std::string_view utf8) {
  const std::u16string u16 = platform::Utf8ToUtf16(utf8);
  return std::wstring(u16.begin(), u16.end());
}

std::string Narrow(const wchar_t* wide, size_t length) {
  return platform::Utf16ToUtf8(
      std::u16string_view(reinterpret_cast<const char16_t*>(wide), length));
}

std::string WindowText(HWND hwnd) {
  const int n = GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  const int got = GetWindowTextW(hwnd, text.data(), n + 1);
  return Narrow(text.data(), static_cast<size_t>(std::max(got, 0)));
}

// ---------------------------------------------------------------------------------------
// Scale
// ---------------------------------------------------------------------------------------

int ScreenDpi() {
  static const int dpi = [] {
    // The toolkit scales its windows itself, so the system must not stretch them again
    // (setup.exe also says so in its manifest; this covers the other programs).
    using SetAware = BOOL(WINAPI*)();
    if (auto aware = SystemFunction<SetAware>(L"user32.dll", "SetProcessDPIAware")) aware();
    HDC dc = GetDC(nullptr);
    const int value = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    return value > 0 ? value : 96;
  }();
  return dpi;
}

int Scaled(int designPixels) {
  return MulDiv(designPixels, ScreenDpi(), 96);
}

int Unscaled(int screenPixels) {
  return MulDiv(screenPixels, 96, ScreenDpi());
}

int UnscaledUp(int screenPixels) {
  return (std::max(screenPixels, 0) * 96 + ScreenDpi() - 1) / ScreenDpi();
}

// Whether a font is scalable or has a character height within a pixel of `height`.
static bool HasCharacterHeight(HFONT font, int height) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return (tm.tmPitchAndFamily & (TMPF_VECTOR | TMPF_TRUETYPE)) != 0 ||
         std::abs(tm.tmHeight - tm.tmInternalLeading - height) <= 1;
}

// The setup's texts are Russian: a font asked for with the default character set is made
// with the Cyrillic one, so the font mapper picks a face that has those letters whatever
// the system's ANSI code page is.
HFONT FontHandle(const TFont& font) {
  using Key = std::tuple<std::string, int, unsigned, uint8_t>;
  static std::map<Key, HFONT> cache;
  const Key key{font.Name, font.Height, font.Style, font.Charset};
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  LOGFONTW lf{};
  lf.lfHeight = -Scaled(font.Height);
  lf.lfWeight = (font.Style & fsBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (font.Style & fsItalic) ? TRUE : FALSE;
  lf.lfUnderline = (font.Style & fsUnderline) ? TRUE : FALSE;
  lf.lfCharSet = font.Charset == kDefaultCharset ? RUSSIAN_CHARSET : font.Charset;
  lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
  lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  lf.lfQuality = DEFAULT_QUALITY;
  lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  const std::wstring face = Wide(font.Name);
  wcsncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  HFONT handle = CreateFontIndirectW(&lf);
  // The window font MS Sans Serif is a raster font of a few sizes; scaled to a size it does
  // not have (200 % and more), it would come out smaller than designed. Its TrueType
  // successor, which Windows has had since Windows 2000, takes its place there.
  if (font.Name == "MS Sans Serif" && !HasCharacterHeight(handle, -lf.lfHeight)) {
    DeleteObject(handle);
    wcsncpy(lf.lfFaceName, L"Microsoft Sans Serif", LF_FACESIZE - 1);
    handle = CreateFontIndirectW(&lf);
  }
  cache[key] = handle;
  return handle;
}

COLORREF ToColorRef(TColor color) {
  if (color & clSystemColor) return GetSysColor(static_cast<int>(color & 0xFF));
  return static_cast<COLORREF>(color & 0xFFFFFF);
}

static HBRUSH BrushOf(TColor color) {
  static std::map<COLORREF, HBRUSH> cache;
  const COLORREF c = ToColorRef(color);
  auto& brush = cache[c];
  if (brush == nullptr) brush = CreateSolidBrush(c);
  return brush;
}

namespace {

constexpr wchar_t kFormClass[] = L"TkForm";
constexpr wchar_t kPanelClass[] = L"TkPanel";
constexpr wchar_t kTimerClass[] = L"TkTimer";
constexpr wchar_t kApplicationClass[] = L"TkApplication";
constexpr int kCheckWidth = 16;       // room of a check box at the left of a check-list item
constexpr int kCheckBox = 13;         // the check box itself
constexpr int kDropDownHeight = 200;  // the list of a combo box when dropped down

TControl* ControlOf(HWND hwnd);

// Runs model code from inside a window procedure: errors go to the application's handler,
// nothing unwinds through the system's frames.
template <class F>
void Safely(F&& f) {
  try {
    Application->Guarded(std::forward<F>(f));
  } catch (...) {
  }
}

DWORD FormStyle(TFormBorderStyle border, unsigned icons, DWORD* exStyle) {
  DWORD style = WS_CLIPCHILDREN;
  *exStyle = 0;
  switch (border) {
    case TFormBorderStyle::None:
      style |= WS_POPUP;
      break;
    case TFormBorderStyle::Dialog:
      style |= WS_POPUP | WS_CAPTION | DS_MODALFRAME;
      *exStyle |= WS_EX_DLGMODALFRAME;
      if (icons & biSystemMenu) style |= WS_SYSMENU;
      break;
    case TFormBorderStyle::Single:
    case TFormBorderStyle::Sizeable:
      style |= WS_OVERLAPPED | WS_CAPTION;
      if (border == TFormBorderStyle::Sizeable) style |= WS_THICKFRAME;
      if (icons & biSystemMenu) {
        style |= WS_SYSMENU;
        if (icons & biMinimize) style |= WS_MINIMIZEBOX;
        if (icons & biMaximize) style |= WS_MAXIMIZEBOX;
      }
      break;
  }
  return style;
}

DWORD FormStyle(const TForm& form, DWORD* exStyle) {
  return FormStyle(form.BorderStyle(), form.BorderIcons(), exStyle);
}

// The common controls (the progress bar's class), loaded from the system folder by their
// full path rather than imported: a DLL of that name beside the program would be taken first.
void InitCommonControls() {
  using Init = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
  auto init = FunctionOf<Init>(LoadSystemLibrary(L"comctl32.dll"), "InitCommonControlsEx");
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  if (init != nullptr) init(&icc);
}

// The program's own icon (its first icon resource, number 1) at the given size, else the
// system's icon of a program.
HICON ProgramIcon(int size) {
  if (auto icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1),
                                                IMAGE_ICON, size, size, LR_DEFAULTCOLOR)))
    return icon;
  return LoadIconW(nullptr, IDI_APPLICATION);
}

class Win32BackendImpl final : public detail::Backend {
 public:
  Win32BackendImpl() {
    ScreenDpi();  // declares the program DPI-aware before any window or metric exists
    InitCommonControls();
    HINSTANCE inst = GetModuleHandleW(nullptr);
    HICON icon = ProgramIcon(GetSystemMetrics(SM_CXICON));
    HICON smallIcon = ProgramIcon(GetSystemMetrics(SM_CXSMICON));
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &Win32BackendImpl::ContainerProc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = icon;
    wc.hIconSm = smallIcon;
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = kFormClass;
    RegisterClassExW(&wc);
    wc.hIcon = wc.hIconSm = nullptr;
    wc.lpszClassName = kPanelClass;
    RegisterClassExW(&wc);
    wc.lpfnWndProc = &Win32BackendImpl::ApplicationProc;
    wc.hIcon = icon;
    wc.hIconSm = smallIcon;
    wc.lpszClassName = kApplicationClass;
    RegisterClassExW(&wc);
    wc.hIcon = wc.hIconSm = nullptr;
    wc.lpfnWndProc = &Win32BackendImpl::TimerProc;
    wc.lpszClassName = kTimerClass;
    RegisterClassExW(&wc);
    timerWindow_ =
        CreateWindowW(kTimerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, inst, nullptr);
  }

  // ---- metrics --------------------------------------------------------------------------

  // Measured on the screen, returned in the design's pixels.
  TSize TextExtent(const TFont& font, std::string_view text) override {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, FontHandle(font));
    const std::wstring w = Wide(text);
    SIZE size{};
    GetTextExtentPoint32W(dc, w.c_str(), static_cast<int>(w.size()), &size);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return {UnscaledUp(size.cx), UnscaledUp(std::max<int>(size.cy, tm.tmHeight))};
  }

  int WrappedTextHeight(const TFont& font, std::string_view text, int width) override {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, FontHandle(font));
    const std::wstring w = Wide(text);
    RECT r{0, 0, std::max(Scaled(width), 1), 0};
    DrawTextW(dc, w.c_str(), static_cast<int>(w.size()), &r,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return UnscaledUp(std::max<int>(r.bottom - r.top, tm.tmHeight));
  }

  TFrameInsets FrameInsets(TFormBorderStyle style, unsigned borderIcons) override {
    const TFrameInsets f = ScreenFrame(style, borderIcons);
    return {Unscaled(f.left), Unscaled(f.top), Unscaled(f.right), Unscaled(f.bottom)};
  }

  TRect ScreenRect() override {
    return {0, 0, Unscaled(GetSystemMetrics(SM_CXSCREEN)), Unscaled(GetSystemMetrics(SM_CYSCREEN))};
  }
  TRect DesktopRect() override {
    RECT r{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0)) return ScreenRect();
    return {Unscaled(r.left), Unscaled(r.top), Unscaled(r.right), Unscaled(r.bottom)};
  }

  // ---- mirroring ------------------------------------------------------------------------

  void Changed(TControl& control, TChange what) override {
    if (building_) return;
    if (!control.IsWindowed()) {
      Repaint(control);
      return;
    }
    auto* form = dynamic_cast<TForm*>(&control);
    if (form != nullptr && what == TChange::Visible && form->Visible()) {
      if (!CreateForm(*form)) return;
      ApplicationWindow();  // the title may have changed since
    }
    HWND h = HandleOf(control);
    if (h == nullptr) {
      if (what == TChange::Parent && control.Parent() != nullptr &&
          HandleOf(*control.Parent()) != nullptr)
        Create(static_cast<TWinControl&>(control));
      return;
    }
    switch (what) {
      case TChange::Bounds:
        PushBounds(control, h);
        break;
      case TChange::Text:
        // A drop-down list shows its selected item, which PushState sets.
        if (&control != fromWindow_ && dynamic_cast<TComboBox*>(&control) == nullptr)
          SetText(h, control.Text());
        break;
      case TChange::Font:
        SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle(control.Font())), TRUE);
        InvalidateRect(h, nullptr, TRUE);
        break;
      case TChange::Color:
      case TChange::Style:
        PushStyle(control, h);
        break;
      case TChange::Visible:
        if (form != nullptr) {
          if (form->Visible()) {
            ShowWindow(
                h, form->WindowState() == TWindowState::Minimized ? SW_SHOWMINNOACTIVE : SW_SHOW);
            SetForegroundWindow(h);
            UpdateWindow(h);
          } else {
            ShowWindow(h, SW_HIDE);
          }
          UpdateApplicationWindow();
        } else {
          ShowWindow(h, control.Visible() ? SW_SHOWNA : SW_HIDE);
        }
        break;
      case TChange::Enabled:
        EnableWindow(h, control.Enabled());
        break;
      case TChange::Items:
        PushItems(control, h);
        break;
      case TChange::State:
        PushState(control, h);
        break;
      case TChange::Parent:
        break;
    }
  }

  // Called from the control's destructor, when only its TControl part is left: nothing
  // virtual may be asked of it here.
  void Destroyed(TControl& control) override {
    if (auto bar = bars_.find(&control); bar != bars_.end()) {
      StopBarTimer(bar->second);
      bars_.erase(bar);
    }
    auto it = handles_.find(&control);
    if (it == handles_.end()) {
      Repaint(control);
      return;
    }
    HWND h = it->second;
    handles_.erase(it);
    if (auto mine = controls_.find(h); mine != controls_.end() && mine->second == &control) {
      controls_.erase(mine);
      if (IsWindow(h)) DestroyWindow(h);
      // The system took the window's children with it.
      std::erase_if(controls_, [](const auto& entry) { return !IsWindow(entry.first); });
    }
    // A form destroyed while on the screen may have been the last one shown.
    UpdateApplicationWindow();
  }

  void FocusChanged(TForm& form, TWinControl* control) override {
    if (syncingFocus_ || control == nullptr || !form.Visible()) return;
    if (HWND h = HandleOf(*control); h != nullptr && GetFocus() != h) SetFocus(h);
  }

  void TimerChanged(TTimer& timer) override {
    auto it = timerIds_.find(&timer);
    if (it != timerIds_.end()) KillTimer(timerWindow_, it->second);
    if (!timer.Enabled() || timer.Interval() == 0) {
      if (it != timerIds_.end()) {
        timers_.erase(it->second);
        timerIds_.erase(it);
      }
      return;
    }
    UINT_PTR id = it != timerIds_.end() ? it->second : ++lastTimerId_;
    timerIds_[&timer] = id;
    timers_[id] = &timer;
    SetTimer(timerWindow_, id, timer.Interval(), nullptr);
  }

  void TimerDestroyed(TTimer& timer) override {
    auto it = timerIds_.find(&timer);
    if (it == timerIds_.end()) return;
    KillTimer(timerWindow_, it->second);
    timers_.erase(it->second);
    timerIds_.erase(it);
  }

  // ---- message loop ---------------------------------------------------------------------

  void HandleMessage() override {
    MSG msg;
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got <= 0) {
      if (!Application->Terminated()) Application->Terminate();
      return;
    }
    Dispatch(msg);
  }

  void ProcessMessages() override {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        if (!Application->Terminated()) Application->Terminate();
        return;
      }
      Dispatch(msg);
    }
  }

  void Wake() override { PostQuitMessage(0); }

  ModalResult MessageDlg(const std::string& text, MsgKind kind, unsigned buttons) override {
    return ShowMessageDlg(text, kind, buttons);
  }
  ModalResult MessageBox(const std::string& text, const std::string& caption,
                         PlainButtons buttons) override {
    return ShowPlainBox(text, caption, buttons);
  }
  std::optional<std::string> OpenFileDialog(const std::string& title, const std::string& filter,
                                            const std::string& initialDir) override {
    return ShowOpenFileDialog(title, filter, initialDir);
  }
  std::optional<std::string> BrowseForFolder(const std::string& caption,
                                             const std::string& startDir,
                                             bool allowCreate) override {
    return ShowFolderBrowser(caption, startDir, allowCreate);
  }
  std::optional<std::string> SelectDirectory(const std::string& caption,
                                             const std::string& startDir) override {
    return ShowSelectDirectory(caption, startDir);
  }
  void SetCursor(Cursor cursor) override {
    cursor_ = cursor;
    ::SetCursor(LoadCursorW(nullptr, cursor == Cursor::HourGlass ? IDC_WAIT : IDC_ARROW));
  }

  // While blocked, every window of the program answers the system's question whether the
  // session may end with no, and the main window carries the reason that Windows (Vista and
  // later) shows the user beside the program.
  void SessionEndBlocked(const std::optional<std::string>& reason) override {
    using Create = BOOL(WINAPI*)(HWND, LPCWSTR);
    using Destroy = BOOL(WINAPI*)(HWND);
    static const auto create = SystemFunction<Create>(L"user32.dll", "ShutdownBlockReasonCreate");
    static const auto destroy =
        SystemFunction<Destroy>(L"user32.dll", "ShutdownBlockReasonDestroy");
    if (blockReasonWindow_ != nullptr && destroy != nullptr) destroy(blockReasonWindow_);
    blockReasonWindow_ = nullptr;
    sessionEndBlocked_ = reason.has_value();
    if (!reason) return;
    TForm* main = Application->MainForm();
    HWND window = main != nullptr ? Handle(*main) : nullptr;
    if (window == nullptr) window = applicationWindow_;
    if (window == nullptr) {
      // A program working without its windows has none the system could ask: a hidden
      // top-level window of the application's class answers for it.
      if (hiddenWindow_ == nullptr)
        hiddenWindow_ = CreateWindowExW(0, kApplicationClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                        nullptr, GetModuleHandleW(nullptr), nullptr);
      window = hiddenWindow_;
    }
    if (window != nullptr && create != nullptr && create(window, Wide(*reason).c_str()))
      blockReasonWindow_ = window;
  }

  bool SaveScreenImage(const std::string& path) override { return SaveScreen(path); }

  HWND Handle(const TControl& c) const {
    auto it = handles_.find(&c);
    return it == handles_.end() ? nullptr : it->second;
  }

  // The control whose window this is; nullptr for a window of the system's own (a dialog's,
  // a box's).
  TControl* ControlAt(HWND h) const {
    auto it = controls_.find(h);
    return it == controls_.end() ? nullptr : it->second;
  }

 private:
  // ---- creating windows -----------------------------------------------------------------

  bool CreateForm(TForm& form) {
    if (Handle(form) != nullptr) return true;
    DWORD ex = 0;
    const DWORD style = FormStyle(form, &ex);
    HWND owner = nullptr;
    if (TForm* main = Application->MainForm(); main != nullptr && main != &form)
      owner = Handle(*main);
    if (TForm* active = Application->ActiveForm();
        active != nullptr && active != &form && Handle(*active))
      owner = Handle(*active);
    if (owner == nullptr) owner = ApplicationWindow();
    const RECT r = ScreenBounds(form);
    HWND h = CreateWindowExW(ex, kFormClass, Wide(form.Caption()).c_str(), style, r.left, r.top,
                             r.right - r.left, r.bottom - r.top, owner, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    if (h == nullptr) return false;
    Register(form, h);
    if (!form.Enabled()) EnableWindow(h, FALSE);
    building_ = true;
    for (TControl* c : form.Controls())
      if (auto* w = dynamic_cast<TWinControl*>(c)) Create(*w);
    building_ = false;
    return true;
  }

  void Create(TWinControl& control) {
    HWND parent = control.Parent() ? Handle(*control.Parent()) : nullptr;
    if (parent == nullptr || Handle(control) != nullptr) return;
    // A panel paints its background round its children, never over them, as the system's
    // dialogs do: a child that is not repainted with it stays drawn.
    const wchar_t* cls = kPanelClass;
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    DWORD ex = 0;
    const RECT r = ScreenBounds(control);
    int height = r.bottom - r.top;
    if (auto* b = dynamic_cast<TButton*>(&control)) {
      cls = L"BUTTON";
      style |= WS_TABSTOP | (b->Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    } else if (auto* m = dynamic_cast<TMemo*>(&control)) {
      cls = L"EDIT";
      style |= WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL;
      if (m->ReadOnly) style |= ES_READONLY;
      if (m->ScrollBars == TMemo::TScrollStyle::Vertical ||
          m->ScrollBars == TMemo::TScrollStyle::Both)
        style |= WS_VSCROLL;
      if (!m->WordWrap) style |= ES_AUTOHSCROLL | WS_HSCROLL;
      ex |= WS_EX_CLIENTEDGE;
    } else if (auto* e = dynamic_cast<TEdit*>(&control)) {
      cls = L"EDIT";
      style |= WS_TABSTOP | ES_AUTOHSCROLL;
      if (e->ReadOnly) style |= ES_READONLY;
      ex |= WS_EX_CLIENTEDGE;
    } else if (auto* s = dynamic_cast<TStaticText*>(&control)) {
      cls = L"STATIC";
      style |= SS_NOPREFIX | (s->WordWrap() ? SS_LEFT : SS_LEFTNOWORDWRAP);
    } else if (dynamic_cast<TProgressBar*>(&control)) {
      cls = PROGRESS_CLASSW;
    } else if (auto* l = dynamic_cast<TListBox*>(&control)) {
      cls = L"LISTBOX";
      style |= WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
      if (dynamic_cast<TCheckListBox*>(l)) style |= LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
      ex |= WS_EX_CLIENTEDGE;
    } else if (dynamic_cast<TComboBox*>(&control)) {
      cls = L"COMBOBOX";
      style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
      height += Scaled(kDropDownHeight);
    }
    if (cls != kPanelClass) style &= ~static_cast<DWORD>(WS_CLIPCHILDREN);
    if (control.TabStop)
      style |= WS_TABSTOP;
    else
      style &= ~static_cast<DWORD>(WS_TABSTOP);
    if (!control.Enabled()) style |= WS_DISABLED;
    pendingItemHeight_ =
        dynamic_cast<TListBox*>(&control) ? static_cast<TListBox&>(control).ItemHeight() : 0;
    HWND h = CreateWindowExW(ex, cls, Wide(control.Text()).c_str(), style, r.left, r.top,
                             r.right - r.left, height, parent, nullptr, GetModuleHandleW(nullptr),
                             nullptr);
    if (h == nullptr) return;
    Register(control, h);
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle(control.Font())), FALSE);
    PushItems(control, h);
    PushState(control, h);
    if (control.Visible()) ShowWindow(h, SW_SHOWNA);
    for (TControl* c : control.Controls())
      if (auto* w = dynamic_cast<TWinControl*>(c)) Create(*w);
  }

  // The application's window with the title as its text, shown (it has no size) so that
  // the task bar lists it; nullptr while the program has no title.
  HWND ApplicationWindow() {
    const std::wstring title = Wide(Application->Title);
    if (title.empty()) {
      if (applicationWindow_ != nullptr) ShowWindow(applicationWindow_, SW_HIDE);
      return nullptr;
    }
    if (applicationWindow_ == nullptr) {
      const TRect screen = ScreenRect();
      applicationWindow_ = CreateWindowExW(
          0, kApplicationClass, title.c_str(),
          WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPSIBLINGS, screen.Width() / 2,
          screen.Height() / 2, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
      if (applicationWindow_ != nullptr) ShowWindow(applicationWindow_, SW_SHOWNOACTIVATE);
    } else {
      if (WindowText(applicationWindow_) != Application->Title)
        SetWindowTextW(applicationWindow_, title.c_str());
      if (!IsWindowVisible(applicationWindow_)) ShowWindow(applicationWindow_, SW_SHOWNOACTIVATE);
    }
    return applicationWindow_;
  }

  // While a modal form shows, the application's window is disabled with the other forms:
  // the task bar's "Close window" must not reach the main form during an installation.
  // With no form on the screen it goes from the task bar too (a program working without
  // its windows shows nothing at all).
  void UpdateApplicationWindow() {
    if (applicationWindow_ == nullptr) return;
    bool modal = false, shown = false;
    for (TForm* f : Application->Forms()) {
      modal = modal || (f->Modal() && f->Visible());
      shown = shown || f->Visible();
    }
    if ((IsWindowEnabled(applicationWindow_) != 0) == modal)
      EnableWindow(applicationWindow_, modal ? FALSE : TRUE);
    if (!shown && IsWindowVisible(applicationWindow_)) ShowWindow(applicationWindow_, SW_HIDE);
  }

  void Register(TControl& control, HWND h) {
    handles_[&control] = h;
    controls_[h] = &control;
  }

  // ---- scale ----------------------------------------------------------------------------

  // The frame of a form on the screen, in screen pixels.
  static TFrameInsets ScreenFrame(TFormBorderStyle style, unsigned borderIcons) {
    DWORD ex = 0;
    const DWORD ws = FormStyle(style, borderIcons, &ex);
    RECT r{0, 0, 0, 0};
    AdjustWindowRectEx(&r, ws, FALSE, ex);
    return {-r.left, -r.top, r.right, r.bottom};
  }

  // A form on the screen: its place scaled, its client area scaled, the frame the system's.
  static RECT ScreenBounds(const TForm& form) {
    const TFrameInsets f = ScreenFrame(form.BorderStyle(), form.BorderIcons());
    const int left = Scaled(form.Left()), top = Scaled(form.Top());
    return {left, top, left + f.left + Scaled(form.ClientWidth()) + f.right,
            top + f.top + Scaled(form.ClientHeight()) + f.bottom};
  }

  // A control in its parent's client area: the design's edges scaled; an edge that lies on
  // the parent's right or bottom edge stays on it, so docked and stretched controls fill
  // their parent without a gap that rounding would leave.
  RECT ScreenBounds(const TControl& control) const {
    if (const auto* form = dynamic_cast<const TForm*>(&control)) return ScreenBounds(*form);
    RECT r{Scaled(control.Left()), Scaled(control.Top()), Scaled(control.Left() + control.Width()),
           Scaled(control.Top() + control.Height())};
    if (const TWinControl* parent = control.Parent()) {
      SIZE client{Scaled(parent->ClientWidth()), Scaled(parent->ClientHeight())};
      if (HWND h = Handle(*parent)) {
        RECT c;
        GetClientRect(h, &c);
        client = {c.right, c.bottom};
      }
      if (control.Left() + control.Width() == parent->ClientWidth()) r.right = client.cx;
      if (control.Top() + control.Height() == parent->ClientHeight()) r.bottom = client.cy;
    }
    return r;
  }

  // ---- pushing properties ---------------------------------------------------------------

  void SetText(HWND h, const std::string& text) {
    const TControl* saved = fromWindow_;
    fromWindow_ = ControlOf(h);  // the EN_CHANGE that follows is our own
    SetWindowTextW(h, Wide(text).c_str());
    fromWindow_ = saved;
  }

  void PushBounds(TControl& control, HWND h) {
    if (fromWindow_ == &control) return;
    const RECT r = ScreenBounds(control);
    int height = r.bottom - r.top;
    if (dynamic_cast<TComboBox*>(&control)) height += Scaled(kDropDownHeight);
    SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }

  void PushStyle(TControl& control, HWND h) {
    if (auto* b = dynamic_cast<TButton*>(&control))
      SendMessageW(h, BM_SETSTYLE, b->Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    if (auto* f = dynamic_cast<TForm*>(&control)) {
      DWORD ex = 0;
      const DWORD style = FormStyle(*f, &ex);
      SetWindowLongW(h, GWL_STYLE,
                     static_cast<LONG>(style | (IsWindowVisible(h) ? WS_VISIBLE : 0) |
                                       (f->Enabled() ? 0 : WS_DISABLED)));
      SetWindowLongW(h, GWL_EXSTYLE, static_cast<LONG>(ex));
      SetWindowPos(h, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    if (auto* l = dynamic_cast<TListBox*>(&control))
      SendMessageW(h, LB_SETITEMHEIGHT, 0, Scaled(l->ItemHeight()));
    InvalidateRect(h, nullptr, TRUE);
  }

  void PushItems(TControl& control, HWND h) {
    if (auto* l = dynamic_cast<TListBox*>(&control)) {
      SendMessageW(h, WM_SETREDRAW, FALSE, 0);
      SendMessageW(h, LB_RESETCONTENT, 0, 0);
      for (const std::string& item : l->Items())
        SendMessageW(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
      SendMessageW(h, LB_SETCURSEL, static_cast<WPARAM>(l->ItemIndex()), 0);
      SendMessageW(h, WM_SETREDRAW, TRUE, 0);
      InvalidateRect(h, nullptr, TRUE);
    } else if (auto* c = dynamic_cast<TComboBox*>(&control)) {
      SendMessageW(h, CB_RESETCONTENT, 0, 0);
      for (const std::string& item : c->Items())
        SendMessageW(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(item).c_str()));
      SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(c->ItemIndex()), 0);
    }
  }

  void PushState(TControl& control, HWND h) {
    if (auto* p = dynamic_cast<TProgressBar*>(&control)) {
      PushProgress(*p, h, false);
    } else if (auto* l = dynamic_cast<TListBox*>(&control)) {
      SendMessageW(h, LB_SETCURSEL, static_cast<WPARAM>(l->ItemIndex()), 0);
    } else if (auto* c = dynamic_cast<TComboBox*>(&control)) {
      SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(c->ItemIndex()), 0);
      if ((SendMessageW(h, CB_GETDROPPEDSTATE, 0, 0) != 0) != c->DroppedDown())
        SendMessageW(h, CB_SHOWDROPDOWN, c->DroppedDown() ? TRUE : FALSE, 0);
    } else if (auto* m = dynamic_cast<TMemo*>(&control)) {
      SetCaret(h, m->Text(), m->SelStart());
    } else if (auto* e = dynamic_cast<TEdit*>(&control)) {
      SetCaret(h, e->Text(), e->SelStart());
    } else if (auto* f = dynamic_cast<TForm*>(&control)) {
      if (f->Visible())
        ShowWindow(h, f->WindowState() == TWindowState::Minimized   ? SW_MINIMIZE
                      : f->WindowState() == TWindowState::Maximized ? SW_MAXIMIZE
                                                                    : SW_RESTORE);
    }
  }

  // Puts the caret of an edit window at a byte position of the model's text and scrolls it
  // into view. Positions of the model are bytes of UTF-8; the window counts UTF-16 units.
  static void SetCaret(HWND h, const std::string& text, int position) {
    const int units = static_cast<int>(Wide(std::string_view(text).substr(0, position)).size());
    SendMessageW(h, EM_SETSEL, static_cast<WPARAM>(units), static_cast<LPARAM>(units));
    SendMessageW(h, EM_SCROLLCARET, 0, 0);
  }

  void Repaint(TControl& control) {
    if (control.Parent() == nullptr) return;
    if (HWND parent = Handle(*control.Parent())) InvalidateRect(parent, nullptr, TRUE);
  }

  // ---- progress bars --------------------------------------------------------------------

  // A progress bar's window repaints itself at every new position, and an installation
  // moves the bar far more often than anyone could see. Its window is told a new position
  // only when the filled part grows or shrinks by a pixel, and at most once every
  // kProgressInterval; a position held back goes out by a timer when the interval is over.
  // A new range, and the ends of the range, go out at once: the bar always shows where it
  // stopped.
  static constexpr auto kProgressInterval = std::chrono::milliseconds(100);

  struct BarShown {
    HWND window = nullptr;  // the window told (a window made anew starts afresh)
    int min = 0, max = -1;  // the window's range (none yet while max < min)
    int position = 0;       // the window's position
    std::chrono::steady_clock::time_point when;  // when the window was told last
    UINT_PTR timer = 0;  // the timer of a position held back, 0 for none
  };

  // The filled part of the bar in screen pixels.
  static int FilledPixels(const TProgressBar& bar, int position) {
    const int range = bar.Max() - bar.Min();
    if (range <= 0) return 0;
    return MulDiv(position - bar.Min(), Scaled(bar.Width()), range);
  }

  // `due`: the timer of a held-back position went off.
  void PushProgress(TProgressBar& bar, HWND h, bool due) {
    BarShown& shown = bars_[&bar];
    if (shown.window != h) {
      StopBarTimer(shown);
      shown = BarShown();
      shown.window = h;
    }
    const bool newRange = shown.min != bar.Min() || shown.max != bar.Max();
    if (newRange) {
      SendMessageW(h, PBM_SETRANGE32, static_cast<WPARAM>(bar.Min()),
                   static_cast<LPARAM>(bar.Max()));
      shown.min = bar.Min();
      shown.max = bar.Max();
    }
    const int position = bar.Position();
    const bool end = position == bar.Min() || position == bar.Max();
    if (!newRange && (position == shown.position ||
                      (!end && FilledPixels(bar, position) == FilledPixels(bar, shown.position)))) {
      StopBarTimer(shown);  // nothing left to show
      return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!newRange && !end && !due && now - shown.when < kProgressInterval) {
      if (shown.timer == 0) {
        shown.timer = ++lastTimerId_;
        barTimers_[shown.timer] = &bar;
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
            kProgressInterval - (now - shown.when));
        SetTimer(timerWindow_, shown.timer, static_cast<UINT>(std::max<int64_t>(wait.count(), 1)),
                 nullptr);
      }
      return;
    }
    StopBarTimer(shown);
    SendMessageW(h, PBM_SETPOS, static_cast<WPARAM>(position), 0);
    shown.position = position;
    shown.when = now;
  }

  void StopBarTimer(BarShown& shown) {
    if (shown.timer == 0) return;
    KillTimer(timerWindow_, shown.timer);
    barTimers_.erase(shown.timer);
    shown.timer = 0;
  }

  // ---- painting -------------------------------------------------------------------------

  static void Paint(TWinControl& container, HWND h) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT client;
    GetClientRect(h, &client);
    FillRect(dc, &client, BrushOf(container.Color()));
    if (auto* panel = dynamic_cast<TPanel*>(&container)) PaintPanelBevels(*panel, dc, client);
    for (TControl* c : container.Controls()) {
      if (c->IsWindowed() || !c->Visible()) continue;
      RECT r = Self().ScreenBounds(*c);
      if (auto* label = dynamic_cast<TLabel*>(c)) {
        if (!label->Transparent()) FillRect(dc, &r, BrushOf(label->Color()));
        SetBkMode(dc, TRANSPARENT);
        HGDIOBJ old = SelectObject(dc, FontHandle(label->Font()));
        SetTextColor(
            dc, label->Enabled() ? ToColorRef(label->Font().Color) : GetSysColor(COLOR_GRAYTEXT));
        const UINT align = label->Alignment() == TAlignment::RightJustify ? DT_RIGHT
                           : label->Alignment() == TAlignment::Center     ? DT_CENTER
                                                                          : DT_LEFT;
        const std::wstring text = Wide(label->Caption());
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
                  align | DT_NOPREFIX | DT_EXPANDTABS);
        SelectObject(dc, old);
      } else if (auto* bevel = dynamic_cast<TBevel*>(c)) {
        PaintBevel(*bevel, dc, r);
      } else if (auto* icon = dynamic_cast<TIconView*>(c)) {
        LPCWSTR id = icon->Kind == MsgKind::Error          ? IDI_HAND
                     : icon->Kind == MsgKind::Warning      ? IDI_EXCLAMATION
                     : icon->Kind == MsgKind::Confirmation ? IDI_QUESTION
                                                           : IDI_ASTERISK;
        const int w = r.right - r.left, ht = r.bottom - r.top;
        auto image = static_cast<HICON>(LoadImageW(nullptr, id, IMAGE_ICON, w, ht, LR_SHARED));
        DrawIconEx(dc, r.left, r.top, image != nullptr ? image : LoadIconW(nullptr, id), w, ht, 0,
                   nullptr, DI_NORMAL);
      }
    }
    EndPaint(h, &ps);
  }

  // The thickness of the lines of bevels and frames: one pixel up to 191 DPI, as the
  // system's own edges, then thicker.
  static int LineWidth() { return std::max(1, ScreenDpi() / 96); }

  static void Band(HDC dc, int left, int top, int right, int bottom, COLORREF color) {
    RECT r{left, top, right, bottom};
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  }

  // A frame of `width` lines: light top and left, dark bottom and right (raised), or the
  // reverse (lowered).
  static void Frame3D(HDC dc, RECT& r, bool raised, int width) {
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF tl = raised ? light : dark, br = raised ? dark : light;
    for (int i = 0; i < width * LineWidth(); ++i) {
      Band(dc, r.left, r.top, r.right - 1, r.top + 1, tl);
      Band(dc, r.left, r.top, r.left + 1, r.bottom - 1, tl);
      Band(dc, r.right - 1, r.top, r.right, r.bottom, br);
      Band(dc, r.left, r.bottom - 1, r.right, r.bottom, br);
      InflateRect(&r, -1, -1);
    }
  }

  static void PaintPanelBevels(TPanel& panel, HDC dc, RECT r) {
    if (panel.BevelOuter() != TPanel::TBevelCut::None)
      Frame3D(dc, r, panel.BevelOuter() == TPanel::TBevelCut::Raised, panel.BevelWidth());
    if (panel.BevelInner() != TPanel::TBevelCut::None)
      Frame3D(dc, r, panel.BevelInner() == TPanel::TBevelCut::Raised, panel.BevelWidth());
  }

  static void PaintBevel(const TBevel& bevel, HDC dc, RECT r) {
    const bool lowered = bevel.Style == TBevel::TStyle::Lowered;
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF first = lowered ? dark : light, second = lowered ? light : dark;
    const int t = LineWidth();
    switch (bevel.Shape) {
      case TBevel::TShape::Box:
        Frame3D(dc, r, !lowered, 1);
        break;
      case TBevel::TShape::Frame: {
        RECT inner{r.left + t, r.top + t, r.right, r.bottom};
        Frame3D(dc, inner, lowered, 1);
        RECT outer{r.left, r.top, r.right - t, r.bottom - t};
        Frame3D(dc, outer, !lowered, 1);
        break;
      }
      case TBevel::TShape::TopLine:
        Band(dc, r.left, r.top, r.right, r.top + t, first);
        Band(dc, r.left, r.top + t, r.right, r.top + 2 * t, second);
        break;
      case TBevel::TShape::BottomLine:
        Band(dc, r.left, r.bottom - 2 * t, r.right, r.bottom - t, first);
        Band(dc, r.left, r.bottom - t, r.right, r.bottom, second);
        break;
      case TBevel::TShape::LeftLine:
        Band(dc, r.left, r.top, r.left + t, r.bottom, first);
        Band(dc, r.left + t, r.top, r.left + 2 * t, r.bottom, second);
        break;
      case TBevel::TShape::RightLine:
        Band(dc, r.right - 2 * t, r.top, r.right - t, r.bottom, first);
        Band(dc, r.right - t, r.top, r.right, r.bottom, second);
        break;
      case TBevel::TShape::Spacer:
        break;
    }
  }

  static void DrawCheckItem(const DRAWITEMSTRUCT& di) {
    auto* list = dynamic_cast<TCheckListBox*>(ControlOf(di.hwndItem));
    if (list == nullptr || di.itemID == static_cast<UINT>(-1)) return;
    const int index = static_cast<int>(di.itemID);
    RECT r = di.rcItem;
    FillRect(di.hDC, &r, BrushOf(list->Color()));
    const int box = std::min<int>(Scaled(kCheckBox), r.bottom - r.top);
    RECT check{r.left + 1, r.top + (r.bottom - r.top - box) / 2, 0, 0};
    check.right = check.left + box;
    check.bottom = check.top + box;
    UINT state = DFCS_BUTTONCHECK |
                 (index < list->Count() && list->Checked(index) ? DFCS_CHECKED : 0) |
                 (list->Flat ? DFCS_FLAT : 0);
    if (!list->Enabled()) state |= DFCS_INACTIVE;
    DrawFrameControl(di.hDC, &check, DFC_BUTTON, state);
    RECT text{r.left + Scaled(kCheckWidth), r.top, r.right, r.bottom};
    const bool selected = (di.itemState & ODS_SELECTED) != 0;
    if (selected) FillRect(di.hDC, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetBkMode(di.hDC, TRANSPARENT);
    SetTextColor(di.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    HGDIOBJ old = SelectObject(di.hDC, FontHandle(list->Font()));
    const std::wstring item = index < list->Count() ? Wide(list->Items()[index]) : std::wstring();
    text.left += Scaled(2);
    DrawTextW(di.hDC, item.c_str(), static_cast<int>(item.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SelectObject(di.hDC, old);
    if (di.itemState & ODS_FOCUS) DrawFocusRect(di.hDC, &di.rcItem);
  }

  // ---- window procedures ----------------------------------------------------------------

  static Win32BackendImpl& Self() { return static_cast<Win32BackendImpl&>(Win32Backend()); }

  static LRESULT CALLBACK ContainerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    auto* container = dynamic_cast<TWinControl*>(ControlOf(h));
    if (container == nullptr) return DefWindowProcW(h, msg, wp, lp);
    auto* form = dynamic_cast<TForm*>(container);
    Win32BackendImpl& self = Self();
    switch (msg) {
      case WM_ERASEBKGND:
        return 1;
      case WM_PAINT:
        Paint(*container, h);
        return 0;
      case WM_CLOSE:
        // A disabled form (under a modal one) is not closed: only a close request from
        // outside, such as the task bar's, could reach it.
        if (form != nullptr && form->Enabled()) Safely([&] { form->Close(); });
        return 0;
      case WM_QUERYENDSESSION:
        if (self.sessionEndBlocked_) return FALSE;
        break;
      case WM_ACTIVATE:
        // As the system's dialogs do: the form that becomes active again (after a box or a
        // modal form it owned closed) gives the focus back to the control that had it.
        if (form != nullptr && LOWORD(wp) != WA_INACTIVE && HIWORD(wp) == 0 &&
            self.RestoreFocus(*form))
          return 0;
        break;
      case WM_SETFOCUS:
        if (form != nullptr && self.RestoreFocus(*form)) return 0;
        break;
      case WM_COMMAND:
        if (lp != 0) self.Command(reinterpret_cast<HWND>(lp), HIWORD(wp));
        return 0;
      case WM_MEASUREITEM: {
        auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
        mi->itemHeight =
            static_cast<UINT>(Scaled(self.pendingItemHeight_ > 0 ? self.pendingItemHeight_ : 13));
        return TRUE;
      }
      case WM_DRAWITEM:
        DrawCheckItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lp));
        return TRUE;
      // Static texts and edit fields in the model's colours. A read-only or disabled edit
      // field asks with the static-colour message, and would otherwise be grey as if it
      // could not be used; it keeps its own colour (the window colour), only the text of a
      // disabled one is grey.
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLOREDIT: {
        auto* ctl = ControlOf(reinterpret_cast<HWND>(lp));
        if (ctl == nullptr) break;
        const bool edit =
            dynamic_cast<TEdit*>(ctl) != nullptr || dynamic_cast<TMemo*>(ctl) != nullptr;
        if (!edit && msg == WM_CTLCOLOREDIT) break;
        HDC dc = reinterpret_cast<HDC>(wp);
        SetTextColor(dc, edit && !ctl->Enabled() ? GetSysColor(COLOR_GRAYTEXT)
                                                 : ToColorRef(ctl->Font().Color));
        SetBkColor(dc, ToColorRef(ctl->Color()));
        return reinterpret_cast<LRESULT>(BrushOf(ctl->Color()));
      }
      case WM_SETCURSOR:
        if (self.cursor_ == Cursor::HourGlass) {
          ::SetCursor(LoadCursorW(nullptr, IDC_WAIT));
          return TRUE;
        }
        break;
      case WM_GETMINMAXINFO:
        if (form != nullptr) {
          auto* mmi = reinterpret_cast<MINMAXINFO*>(lp);
          const TFrameInsets design = form->Frame();
          const TFrameInsets screen = ScreenFrame(form->BorderStyle(), form->BorderIcons());
          if (form->MinWidth > 0)
            mmi->ptMinTrackSize.x =
                screen.left + screen.right + Scaled(form->MinWidth - design.left - design.right);
          if (form->MinHeight > 0)
            mmi->ptMinTrackSize.y =
                screen.top + screen.bottom + Scaled(form->MinHeight - design.top - design.bottom);
        }
        break;
      case WM_WINDOWPOSCHANGED:
        if (form != nullptr && self.fromWindow_ == nullptr && !IsIconic(h)) {
          RECT r;
          GetWindowRect(h, &r);
          const RECT shown = ScreenBounds(*form);
          if (!EqualRect(&r, &shown)) {
            // The user moved or resized the window: the model takes the new place and
            // client size in the design's pixels.
            const TFrameInsets screen = ScreenFrame(form->BorderStyle(), form->BorderIcons());
            const TFrameInsets design = form->Frame();
            const int width = Unscaled(r.right - r.left - screen.left - screen.right) +
                              design.left + design.right;
            const int height = Unscaled(r.bottom - r.top - screen.top - screen.bottom) +
                               design.top + design.bottom;
            self.fromWindow_ = form;
            Safely(
                [&] { form->BoundsFromWindow(Unscaled(r.left), Unscaled(r.top), width, height); });
            self.fromWindow_ = nullptr;
          }
        }
        break;
      case WM_NCDESTROY:
        self.controls_.erase(h);
        break;
      default:
        break;
    }
    return DefWindowProcW(h, msg, wp, lp);
  }

  // The application's window: closing it (from the task bar) closes the main form, and
  // activating it activates the form the user works with.
  static LRESULT CALLBACK ApplicationProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
      case WM_CLOSE:
        if (TForm* main = Application->MainForm();
            main != nullptr && IsWindowEnabled(h) && main->Enabled())
          Safely([&] { main->Close(); });
        return 0;
      case WM_QUERYENDSESSION:
        return Self().sessionEndBlocked_ ? FALSE : TRUE;
      case WM_ACTIVATE:
        if (LOWORD(wp) != WA_INACTIVE) {
          TForm* form =
              Application->ActiveForm() ? Application->ActiveForm() : Application->MainForm();
          HWND target = form != nullptr ? HandleOf(*form) : nullptr;
          if (target != nullptr && IsWindowVisible(target) && IsWindowEnabled(target))
            SetActiveWindow(target);
        }
        return 0;
      default:
        return DefWindowProcW(h, msg, wp, lp);
    }
  }

  static LRESULT CALLBACK TimerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_TIMER) {
      Win32BackendImpl& self = Self();
      auto it = self.timers_.find(wp);
      if (it != self.timers_.end()) {
        TTimer* timer = it->second;
        Safely([&] { timer->Tick(); });
      }
      if (auto bar = self.barTimers_.find(wp); bar != self.barTimers_.end()) {
        TProgressBar& progress = *bar->second;
        self.StopBarTimer(self.bars_[&progress]);
        if (HWND window = self.Handle(progress)) self.PushProgress(progress, window, true);
      }
      return 0;
    }
    return DefWindowProcW(h, msg, wp, lp);
  }

  // Notifications of the system's controls, turned into model events.
  void Command(HWND child, UINT code) {
    TControl* control = ControlOf(child);
    if (control == nullptr) return;
    if (auto* b = dynamic_cast<TButton*>(control)) {
      if (code == BN_CLICKED) Safely([&] { b->Click(); });
    } else if (auto* m = dynamic_cast<TMemo*>(control)) {
      if (code == EN_CHANGE && fromWindow_ != control) {
        fromWindow_ = control;
        Safely([&] { m->TextFromWindow(WindowText(child)); });
        fromWindow_ = nullptr;
      }
    } else if (auto* e = dynamic_cast<TEdit*>(control)) {
      if (code == EN_CHANGE && fromWindow_ != control) {
        fromWindow_ = control;
        Safely([&] { e->SetText(WindowText(child)); });
        fromWindow_ = nullptr;
      }
    } else if (auto* l = dynamic_cast<TListBox*>(control)) {
      if (code == LBN_SELCHANGE) {
        const int index = static_cast<int>(SendMessageW(child, LB_GETCURSEL, 0, 0));
        Safely([&] { l->SelectByUser(index); });
      } else if (code == LBN_DBLCLK && l->OnDblClick) {
        Safely([&] { l->OnDblClick(l); });
      }
    } else if (auto* c = dynamic_cast<TComboBox*>(control)) {
      // A choice counts when it is made: moving through a dropped-down list only highlights
      // (Enter or a click takes the item, Esc leaves the old one); with the list closed, an
      // arrow key chooses at once.
      const int index = static_cast<int>(SendMessageW(child, CB_GETCURSEL, 0, 0));
      switch (code) {
        case CBN_DROPDOWN:
          c->DroppedDownFromWindow(true);
          break;
        case CBN_CLOSEUP:
          c->DroppedDownFromWindow(false);
          break;
        case CBN_SELCHANGE:
          if (!c->DroppedDown() && index != c->ItemIndex()) Safely([&] { c->SelectByUser(index); });
          break;
        case CBN_SELENDOK:
          if (index != c->ItemIndex()) Safely([&] { c->SelectByUser(index); });
          break;
        case CBN_SELENDCANCEL:
          SendMessageW(child, CB_SETCURSEL, static_cast<WPARAM>(c->ItemIndex()), 0);
          break;
        default:
          break;
      }
    }
  }

  // Gives the focus to the form's focused control; false when it has none that can take it.
  bool RestoreFocus(TForm& form) {
    TWinControl* control = form.ActiveControl();
    if (control == nullptr || !control->CanFocus()) return false;
    HWND h = Handle(*control);
    if (h == nullptr) return false;
    if (GetFocus() != h) SetFocus(h);
    return true;
  }

  // The form a window belongs to (the window itself or an ancestor).
  static TForm* FormOfWindow(HWND h) {
    for (; h != nullptr; h = GetParent(h)) {
      if (auto* form = dynamic_cast<TForm*>(ControlOf(h))) return form;
      if (!(GetWindowLongW(h, GWL_STYLE) & WS_CHILD)) break;
    }
    return nullptr;
  }

  void Dispatch(MSG& msg) {
    TForm* form = FormOfWindow(msg.hwnd);
    // Enter or Esc for a dropped-down list: the list takes the key, and its character is
    // dropped, so no handler sees an Enter or Esc that was not left for it.
    bool keyForList = false;
    if (form != nullptr && form->Enabled()) {
      if (msg.message == WM_KEYDOWN || (msg.message == WM_SYSKEYDOWN && msg.wParam != VK_F4)) {
        auto* combo = dynamic_cast<TComboBox*>(form->ActiveControl());
        keyForList = combo != nullptr && combo->DroppedDown() &&
                     (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE);
        unsigned shift = 0;
        if (GetKeyState(VK_SHIFT) < 0) shift |= ssShift;
        if (GetKeyState(VK_CONTROL) < 0) shift |= ssCtrl;
        if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
        bool handled = false;
        Safely([&] { handled = form->HandleKeyDown(static_cast<uint16_t>(msg.wParam), shift); });
        if (handled) return;
      } else if (msg.message == WM_CHAR) {
        char32_t ch = static_cast<char32_t>(msg.wParam);
        Safely([&] { ch = form->FilterKeyPress(ch); });
        if (ch == 0) return;
        TWinControl* focus = form->ActiveControl();
        if (ch == vkReturn && dynamic_cast<TButton*>(focus) != nullptr) {
          Safely([&] { static_cast<TButton*>(focus)->Click(); });
          return;
        }
        if (dynamic_cast<TCheckListBox*>(focus) != nullptr && ch == vkSpace) {
          Safely([&] { focus->DefaultKeyPress(ch); });
          return;
        }
        // Enter and Esc that no rule took would only make single-line fields beep.
        if ((ch == vkReturn && !(focus != nullptr && focus->WantsReturn())) ||
            (ch == vkEscape && !(focus != nullptr && focus->WantsEscape())))
          return;
        msg.wParam = static_cast<WPARAM>(ch);
      }
    }
    TControl* target = ControlOf(msg.hwnd);
    auto* checks = dynamic_cast<TCheckListBox*>(target);
    const bool translated = TranslateMessage(&msg) != 0;
    DispatchMessageW(&msg);
    // TranslateMessage posts the characters of a key to the end of the queue. Keys typed on
    // the keyboard come in behind them, but keys posted by another thread or program (as the
    // window driver does) may already wait there: an Esc posted after a Space would close
    // the form before the Space's character arrived. So the characters are handled now,
    // right after their key.
    if (translated && (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN)) {
      MSG ch;
      while (PeekMessageW(&ch, msg.hwnd, WM_CHAR, WM_DEADCHAR, PM_REMOVE) ||
             PeekMessageW(&ch, msg.hwnd, WM_SYSCHAR, WM_SYSDEADCHAR, PM_REMOVE))
        if (!keyForList) Dispatch(ch);
    }
    // A click on the check box of an item, or a double click on the item, toggles it.
    if (checks != nullptr && (msg.message == WM_LBUTTONDOWN || msg.message == WM_LBUTTONDBLCLK)) {
      const LRESULT hit = SendMessageW(msg.hwnd, LB_ITEMFROMPOINT, 0, msg.lParam);
      const int index = LOWORD(hit);
      if (HIWORD(hit) == 0 &&
          (msg.message == WM_LBUTTONDBLCLK || MouseX(msg.lParam) < Scaled(kCheckWidth))) {
        Safely([&] { checks->ToggleByUser(index); });
        InvalidateRect(msg.hwnd, nullptr, FALSE);
      }
    }
    SyncFocus();
  }

  static int MouseX(LPARAM lp) { return static_cast<short>(LOWORD(lp)); }

  // The user moved the focus with the mouse: the model follows.
  void SyncFocus() {
    HWND focus = GetFocus();
    if (focus == lastFocus_) return;
    lastFocus_ = focus;
    auto* control = dynamic_cast<TWinControl*>(ControlOf(focus));
    // A form holding the focus itself (as after a modal form closed) has no focused control;
    // made its own, it would see each key twice (key preview, then as the control).
    if (control == nullptr || dynamic_cast<TForm*>(control) != nullptr) return;
    TForm* form = control->ParentForm();
    if (form == nullptr || form->ActiveControl() == control) return;
    syncingFocus_ = true;
    Safely([&] { form->SetActiveControl(control); });
    syncingFocus_ = false;
  }

  friend HWND toolkit::win32::HandleOf(const TControl&);

  std::unordered_map<const TControl*, HWND> handles_;
  // The other way round, kept in the program rather than as a window property: the message
  // loop asks for every message, and under Wine each property read is a call to its server.
  std::unordered_map<HWND, TControl*> controls_;
  std::unordered_map<UINT_PTR, TTimer*> timers_;
  std::unordered_map<TTimer*, UINT_PTR> timerIds_;
  std::unordered_map<const TControl*, BarShown> bars_;  // what each bar's window shows
  std::unordered_map<UINT_PTR, TProgressBar*> barTimers_;
  UINT_PTR lastTimerId_ = 0;
  HWND timerWindow_ = nullptr;
  HWND applicationWindow_ = nullptr;
  HWND hiddenWindow_ = nullptr;  // asked about the session's end when no window exists
  HWND lastFocus_ = nullptr;
  const TControl* fromWindow_ = nullptr;  // the control whose change came from its window
  bool sessionEndBlocked_ = false;
  HWND blockReasonWindow_ = nullptr;  // where the reason for refusing the session's end is
  bool building_ = false;
  bool syncingFocus_ = false;
  int pendingItemHeight_ = 0;
  Cursor cursor_ = Cursor::Default;
};

TControl* ControlOf(HWND hwnd) {
  return hwnd ? static_cast<Win32BackendImpl&>(Win32Backend()).ControlAt(hwnd) : nullptr;
}

}  // namespace

detail::Backend& Win32Backend() {
  static Win32BackendImpl* backend = new Win32BackendImpl;
  return *backend;
}

HWND HandleOf(const TControl& control) {
  return static_cast<Win32BackendImpl&>(Win32Backend()).Handle(control);
}

HWND ActiveFormHandle() {
  TForm* form = Application->ActiveForm();
  return form != nullptr ? HandleOf(*form) : nullptr;
}

// Linking this backend installs it before main starts.
namespace {
const bool installed = [] {
  detail::InstallBackend(&Win32Backend());
  return true;
}();
}  // namespace

}  // namespace toolkit::win32
