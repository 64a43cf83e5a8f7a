// The headless backend: the toolkit without a display, driven by tests through driver.h.
#include "toolkit/backend.h"

#include <algorithm>
#include <deque>
#include <map>

#include "platform/platform.h"
#include "toolkit/headless/driver.h"
#include "toolkit/msgform.h"

namespace toolkit::headless {

namespace {

// A scripted box: kind, caption and text are compared only when set; Describe labels it by the
// kind's caption, else the caption, else "dialog".
struct Expectation {
  BoxType type;
  std::optional<MsgKind> kind;
  std::optional<std::string> caption;
  std::optional<std::string> text;
  BoxAnswer answer;
  std::string Describe() const {
    std::string d = kind ? KindCaption(*kind) : caption ? *caption : std::string("dialog");
    if (text) d += ": " + *text;
    return d;
  }
};

// The virtual time a scripted user action takes.
constexpr uint64_t kUserDelayMs = 1000;

// All headless state lives here; shown keeps every box until Reset, and timers maps each enabled
// timer to its due time in virtual milliseconds.
struct State {
  std::deque<Expectation> expected;
  std::vector<BoxInfo> shown;
  BoxHandler handler;
  ChangeObserver observer;
  std::deque<std::function<void()>> idle;
  std::map<TTimer*, uint64_t> timers;  // enabled timers and when they fall due
  uint64_t now = 0;
  Cursor cursor = Cursor::Default;
  std::optional<std::string> sessionEndBlock;
};

State& S() {
  // Allocated once and never freed, so it outlives static destruction as Application does.
  static State* state = new State;
  return *state;
}

size_t Utf8Length(std::string_view text) {
  size_t n = 0;
  // UTF-8 continuation bytes (10xxxxxx) are skipped, so a two-byte letter counts as one character.
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

int CharWidth(const TFont& font) {
  // About 5/11 of the font height, rounded, at least 1: the default 11-pixel font gives 5, a
  // height of 8 gives (40+5)/11 = 4.
  return std::max(1, (font.Height * 5 + 5) / 11);
}
int LineHeight(const TFont& font) {
  // The default font gives 13-pixel lines.
  return font.Height + 2;
}

const char* TypeName(BoxType type) {
  switch (type) {
    case BoxType::Message:
      return "message box";
    case BoxType::Plain:
      return "plain box";
    case BoxType::OpenFile:
      return "open-file dialog";
    case BoxType::BrowseFolder:
      return "folder browser";
    case BoxType::SelectDirectory:
      return "folder-selection dialog";
  }
  return "box";
}

// Records the box and finds its answer: the handler, else the next expectation.
BoxAnswer Answer(const BoxInfo& info) {
  State& s = S();
  s.shown.push_back(info);
  // An application that is ending closes every box as soon as it opens (its modal loop
  // sees the request to end), as the Win32 backend's boxes do.
  if (Application->Terminated()) return ModalResult::Cancel;
  // A handler set by SetBoxHandler answers every box and bypasses the expectation queue.
  if (s.handler) return s.handler(info);
  if (s.expected.empty()) throw TestFailure("unexpected " + info.Describe());
  const Expectation e = s.expected.front();
  // The type must always match; kind, caption and text only when the expectation sets them.
  const bool match = e.type == info.type && (!e.kind || e.kind == info.kind) &&
                     (!e.caption || *e.caption == info.caption) &&
                     (!e.text || *e.text == info.text);
  if (!match)
    throw TestFailure("expected " + std::string(TypeName(e.type)) + " " + e.Describe() +
                      "\n  but got " + info.Describe());
  // The expectation is consumed before the answer is checked against the buttons.
  s.expected.pop_front();
  // For message and plain boxes the answer must be one of the buttons shown; Cancel is always
  // accepted and results outside the switch never are, so Yes to an OK-only box fails.
  if (info.type == BoxType::Message || info.type == BoxType::Plain) {
    const ModalResult r = e.answer.result;
    unsigned bit = 0;
    switch (r) {
      case ModalResult::OK:
        bit = mbOK;
        break;
      case ModalResult::Yes:
        bit = mbYes;
        break;
      case ModalResult::No:
        bit = mbNo;
        break;
      case ModalResult::Retry:
        bit = mbRetry;
        break;
      case ModalResult::Next:
        bit = mbNext;
        break;
      default:
        break;
    }
    if (r != ModalResult::Cancel && (bit == 0 || (info.buttons & bit) == 0))
      throw TestFailure("the answer is not a button of the " + info.Describe());
  }
  return e.answer;
}

void Fire(TTimer* timer) {
  State& s = S();
  // The next due time is set before Tick, so a Tick that disables the timer or changes its
  // interval overrides it through TimerChanged.
  s.timers[timer] = s.now + timer->Interval();
  Application->Guarded([&] { timer->Tick(); });
}

// The enabled timer that falls due first, or nullptr.
TTimer* NextTimer(uint64_t* due) {
  TTimer* best = nullptr;
  for (auto& [timer, when] : S().timers) {
    // Only a strictly earlier time replaces the choice, so on a tie the first timer in map order
    // wins.
    if (best == nullptr || when < *due) {
      best = timer;
      *due = when;
    }
  }
  return best;
}

class HeadlessBackendImpl final : public detail::Backend {
 public:
  TSize TextExtent(const TFont& font, std::string_view text) override {
    // Every character is one width wide on one line: "abc" in the default font measures 15x13.
    return {static_cast<int>(Utf8Length(text)) * CharWidth(font), LineHeight(font)};
  }

  // With character width 5 and width 20, "ab cd" puts "ab" (10) on the first line, while "cd"
  // would need 10+5+10 = 25 and starts a second, giving 2 x 13 = 26. An empty line still counts as
  // one.
  int WrappedTextHeight(const TFont& font, std::string_view text, int width) override {
    const int cw = CharWidth(font);
    int lines = 0;
    size_t start = 0;
    while (true) {
      size_t end = text.find_first_of("\r\n", start);
      std::string_view line =
          text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
      // Greedy wrapping at spaces; a word wider than the line stands alone.
      int used = 0, count = 1;
      size_t pos = 0;
      while (pos < line.size()) {
        size_t next = line.find(' ', pos);
        if (next == std::string_view::npos) next = line.size();
        const int word = static_cast<int>(Utf8Length(line.substr(pos, next - pos))) * cw;
        const int need = used == 0 ? word : used + cw + word;
        if (used > 0 && need > width) {
          ++count;
          used = word;
        } else {
          used = need;
        }
        pos = next + 1;
      }
      lines += count;
      if (end == std::string_view::npos) break;
      // CR LF counts as one line break, a lone CR or LF as one each.
      start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines * LineHeight(font);
  }

  // Frames of the classic Windows look at 96 DPI: a 19-pixel caption, dialog frames of 3
  // pixels and sizing frames of 4.
  TFrameInsets FrameInsets(TFormBorderStyle style, unsigned) override {
    // The border icons do not change the headless frame.
    switch (style) {
      case TFormBorderStyle::None:
        return {0, 0, 0, 0};
      case TFormBorderStyle::Single:
      case TFormBorderStyle::Dialog:
        return {3, 22, 3, 3};
      case TFormBorderStyle::Sizeable:
        return {4, 23, 4, 4};
    }
    return {};
  }
  TRect ScreenRect() override { return {0, 0, 1024, 768}; }
  TRect DesktopRect() override { return {0, 0, 1024, 738}; }

  void Changed(TControl& control, TChange what) override {
    if (S().observer) S().observer(control, what);
  }
  void Destroyed(TControl&) override {}
  void FocusChanged(TForm&, TWinControl*) override {}

  // An enabled timer with a positive interval falls due Interval ms from the current virtual time,
  // so re-enabling restarts its count; any other state unschedules it.
  void TimerChanged(TTimer& timer) override {
    State& s = S();
    if (timer.Enabled() && timer.Interval() > 0)
      s.timers[&timer] = s.now + timer.Interval();
    else
      s.timers.erase(&timer);
  }
  void TimerDestroyed(TTimer& timer) override { S().timers.erase(&timer); }

  // A timer already due fires first; else an idle action runs, unless a timer falls due within the
  // next 1000 ms; else the clock jumps to the next timer; with none of these nothing could ever
  // happen, so the test fails.
  void HandleMessage() override {
    State& s = S();
    uint64_t due = 0;
    TTimer* timer = NextTimer(&due);
    if (timer != nullptr && due <= s.now) {
      Fire(timer);
      return;
    }
    if (!s.idle.empty()) {
      // A person takes a moment to act: timers that fall due within it fire first.
      if (timer != nullptr && due <= s.now + kUserDelayMs) {
        // At now 0 with a timer due at 500 and an idle action queued, the clock moves to 500 and
        // the timer fires before the action.
        s.now = due;
        Fire(timer);
        return;
      }
      // The clock advances by one user delay before the action runs.
      s.now += kUserDelayMs;
      auto action = std::move(s.idle.front());
      s.idle.pop_front();
      Application->Guarded(action);
      return;
    }
    if (timer != nullptr) {
      s.now = due;
      Fire(timer);
      return;
    }
    std::string forms;
    for (TForm* f : Application->Forms())
      if (f->Visible())
        forms += (forms.empty() ? "" : ", ") + (f->Name.empty() ? f->Caption() : f->Name);
    throw TestFailure(
        "the program waits for the user, but the test has nothing more to do (forms shown: " +
        (forms.empty() ? std::string("none") : forms) + ")");
  }

  void ProcessMessages() override {
    // Every timer due now fires once.
    std::vector<TTimer*> due;
    // Due timers are collected first because Fire rewrites the map; each is looked up again since
    // an earlier Tick may have disabled or destroyed it. Fire reschedules past now, so none fires
    // twice.
    for (auto& [timer, when] : S().timers)
      if (when <= S().now) due.push_back(timer);
    for (TTimer* t : due)
      if (S().timers.count(t) != 0) Fire(t);
  }

  void Wake() override {}
  bool IsFatal(const std::exception& e) override {
    // Only TestFailure counts as fatal, so Guarded rethrows it.
    return dynamic_cast<const TestFailure*>(&e) != nullptr;
  }

  ModalResult MessageDlg(const std::string& text, MsgKind kind, unsigned buttons) override {
    BoxInfo info;
    info.type = BoxType::Message;
    info.kind = kind;
    info.caption = KindCaption(kind);
    info.text = text;
    // No buttons means OK alone.
    info.buttons = buttons == 0 ? unsigned(mbOK) : buttons;
    return Answer(info).result;
  }

  ModalResult MessageBox(const std::string& text, const std::string& caption,
                         PlainButtons buttons) override {
    BoxInfo info;
    info.type = BoxType::Plain;
    info.caption = caption;
    info.text = text;
    info.buttons = buttons == PlainButtons::OK         ? unsigned(mbOK)
                   : buttons == PlainButtons::OKCancel ? unsigned(mbOK | mbCancel)
                                                       : unsigned(mbYes | mbNo);
    return Answer(info).result;
  }

  std::optional<std::string> OpenFileDialog(const std::string& title, const std::string& filter,
                                            const std::string& initialDir) override {
    BoxInfo info;
    info.type = BoxType::OpenFile;
    info.caption = title;
    info.text = initialDir;
    info.filter = filter;
    const BoxAnswer a = Answer(info);
    return a.result == ModalResult::OK ? a.path : std::nullopt;
  }

  std::optional<std::string> BrowseForFolder(const std::string& caption,
                                             const std::string& startDir,
                                             bool allowCreate) override {
    BoxInfo info;
    info.type = BoxType::BrowseFolder;
    info.caption = caption;
    info.text = startDir;
    info.allowCreate = allowCreate;
    const BoxAnswer a = Answer(info);
    return a.result == ModalResult::OK ? a.path : std::nullopt;
  }

  // The dialog stays open until the user confirms an existing folder, says "Да" to a
  // missing one, or cancels; each time it is "shown" again it takes the next answer.
  std::optional<std::string> SelectDirectory(const std::string& caption,
                                             const std::string& startDir) override {
    // Cancel, or OK without a path, ends with nothing; an existing folder is accepted; a missing
    // one raises a confirmation box that takes the next expectation itself, and No reopens the
    // dialog for another answer.
    for (;;) {
      BoxInfo info;
      info.type = BoxType::SelectDirectory;
      info.caption = caption;
      info.text = startDir;
      const BoxAnswer a = Answer(info);
      if (a.result != ModalResult::OK || !a.path) return std::nullopt;
      if (platform::DirectoryExists(*a.path)) return a.path;
      if (MessageDlg("Указанный каталог не существует. Создать его?", MsgKind::Confirmation,
                     mbYes | mbNo) == ModalResult::Yes)
        return a.path;
    }
  }

  void SetCursor(Cursor cursor) override { S().cursor = cursor; }
  void SessionEndBlocked(const std::optional<std::string>& reason) override {
    S().sessionEndBlock = reason;
  }
};

// Checks that a person could use the control now.
void RequireUsable(const TControl& control, const char* action) {
  const std::string name = control.Name.empty() ? control.Caption() : control.Name;
  // The control must be showing, and it and every parent enabled.
  if (!control.Showing())
    throw TestFailure(std::string("cannot ") + action + " " + name + ": it is not visible");
  for (const TControl* c = &control; c != nullptr; c = c->Parent())
    if (!c->Enabled())
      throw TestFailure(std::string("cannot ") + action + " " + name + ": it is disabled");
}

}  // namespace

std::string BoxInfo::Describe() const {
  std::string d = TypeName(type);
  d += " \"" + caption + "\"";
  if (!text.empty()) d += ": " + text;
  return d;
}

void SetBoxHandler(BoxHandler handler) {
  S().handler = std::move(handler);
}

void SetChangeObserver(ChangeObserver observer) {
  S().observer = std::move(observer);
}

void ExpectBox(MsgKind kind, const std::string& text, ModalResult answer) {
  // A message-box expectation checks kind and text but no caption.
  S().expected.push_back({BoxType::Message, kind, std::nullopt, text, answer});
}

void ExpectBox(const std::string& caption, const std::string& text, ModalResult answer) {
  S().expected.push_back({BoxType::Plain, std::nullopt, caption, text, answer});
}

void ExpectDialog(BoxType type, std::optional<std::string> answer) {
  // No answer scripts a cancel; no caption or text is checked.
  BoxAnswer a = answer ? BoxAnswer::Path(*answer) : BoxAnswer(ModalResult::Cancel);
  S().expected.push_back({type, std::nullopt, std::nullopt, std::nullopt, a});
}

// What remains in the queue, for a test to check at its end.
std::vector<std::string> UnmetExpectations() {
  std::vector<std::string> out;
  for (const Expectation& e : S().expected)
    out.push_back(std::string(TypeName(e.type)) + " " + e.Describe());
  return out;
}

const std::vector<BoxInfo>& ShownBoxes() {
  return S().shown;
}

TForm* FindForm(const std::string& name) {
  for (TForm* f : Application->Forms())
    if (f->Name == name) return f;
  // A missing form throws instead of returning nullptr.
  throw TestFailure("no form named " + name);
}

TComponent* FindComponent(const TComponent& root, const std::string& name) {
  for (TComponent* c : root.Components()) {
    // Depth-first over owned components; nullptr when no name matches.
    if (c->Name == name) return c;
    if (TComponent* inner = FindComponent(*c, name)) return inner;
  }
  return nullptr;
}

void Click(TButton& button) {
  RequireUsable(button, "press");
  // The focus moves to the button first, as a mouse press would, so OnExit and OnEnter run before
  // Click.
  if (TForm* form = button.ParentForm()) form->SetActiveControl(&button);
  button.Click();
}

void Click(const TComponent& root, const std::string& buttonName) {
  Click(Get<TButton>(root, buttonName));
}

void TypeText(TEdit& edit, const std::string& text) {
  RequireUsable(edit, "type into");
  if (edit.ReadOnly) throw TestFailure("cannot type into " + edit.Name + ": it is read-only");
  edit.SetFocus();
  // The whole text is replaced at once; no key events are sent.
  edit.SetText(text);
}

void ToggleCheck(TCheckListBox& list, int index) {
  RequireUsable(list, "tick an item of");
  // The index must lie in 0..Count()-1.
  if (index < 0 || index >= list.Count())
    throw TestFailure("no item " + std::to_string(index) + " in " + list.Name);
  list.SetFocus();
  list.SetItemIndex(index);
  list.ToggleByUser(index);
}

void SendKey(TForm& form, uint16_t key, unsigned shift) {
  RequireUsable(form, "send a key to");
  form.SendKey(key, shift);
}

void CloseByUser(TForm& form) {
  RequireUsable(form, "close");
  form.Close();
}

uint64_t Now() {
  return S().now;
}

void AdvanceTime(uint64_t ms) {
  State& s = S();
  // Timers fire in due order up to the end, each with the clock at its due time: a 300 ms timer
  // scheduled at 0 fires at 300, 600 and 900 over 1000 ms, and the clock ends at 1000.
  const uint64_t end = s.now + ms;
  for (;;) {
    uint64_t due = 0;
    TTimer* timer = NextTimer(&due);
    if (timer == nullptr || due > end) break;
    s.now = due;
    Fire(timer);
  }
  s.now = end;
}

bool FireNextTimer() {
  uint64_t due = 0;
  TTimer* timer = NextTimer(&due);
  if (timer == nullptr) return false;
  // The clock never goes back: an overdue timer fires at the current time.
  S().now = std::max(S().now, due);
  Fire(timer);
  return true;
}

void WhenIdle(std::function<void()> action) {
  S().idle.push_back(std::move(action));
}

Cursor CurrentCursor() {
  return S().cursor;
}

std::optional<std::string> SessionEndBlockReason() {
  return S().sessionEndBlock;
}

void Reset() {
  // The application is reset first, then the scripted state, and the clock goes back to 0.
  Application->Reset();
  State& s = S();
  s.expected.clear();
  s.shown.clear();
  s.handler = nullptr;
  s.observer = nullptr;
  s.idle.clear();
  s.now = 0;
  s.cursor = Cursor::Default;
  s.sessionEndBlock.reset();
  SetCursor(Cursor::Default);
  SetBoxAnswerer(nullptr);
  SetBoxObserver(nullptr);
}

}  // namespace toolkit::headless

namespace toolkit::detail {

namespace {
Backend* g_backend = nullptr;
}

Backend& HeadlessBackend() {
  // Created once and never freed.
  static Backend* headless = new headless::HeadlessBackendImpl;
  return *headless;
}

Backend& CurrentBackend() {
  // An installed backend wins; without one the headless backend is used, so code runs without a
  // display by default.
  return g_backend != nullptr ? *g_backend : HeadlessBackend();
}

void InstallBackend(Backend* backend) {
  // Passing nullptr goes back to the headless backend.
  g_backend = backend;
}

}  // namespace toolkit::detail
