// Forms and the application object: showing, modal loops, closing, activation, focus and
// the keyboard rules (key preview, default and cancel buttons).
#include "toolkit/forms.h"

#include <algorithm>

#include "toolkit/backend.h"
#include "toolkit/exceptions.h"

namespace toolkit {

using detail::CurrentBackend;

// ---------------------------------------------------------------------------------------
// TForm
// ---------------------------------------------------------------------------------------

TForm::TForm(TComponent* owner) : TWinControl(owner) {
  // The form starts hidden through the base setter, not its own SetVisible override, so no
  // placement, OnShow or activation runs during construction.
  TControl::SetVisible(false);
  TabStop = false;
  SetColor(clBtnFace);
  SetFont(TFont{});
  SetBounds(0, 0, 400, 300);
  // Registering here is what puts the form in Forms(), which RunModal scans to disable the other
  // forms and the headless FindForm searches; the destructor takes it out again.
  Application->forms_.push_back(this);
}

TForm::~TForm() {
  auto& app = *Application;
  // The form leaves both lists, and the active and main pointers are cleared, so the application
  // keeps no pointer to a destroyed form; destroying the main form leaves MainForm() null.
  app.forms_.erase(std::remove(app.forms_.begin(), app.forms_.end(), this), app.forms_.end());
  app.activation_.erase(std::remove(app.activation_.begin(), app.activation_.end(), this),
                        app.activation_.end());
  if (app.activeForm_ == this) app.activeForm_ = nullptr;
  if (app.mainForm_ == this) app.mainForm_ = nullptr;
  // The controls go first, while the form they ask about still exists.
  activeControl_ = nullptr;
  DestroyComponents();
}

void TForm::SetBorderStyle(TFormBorderStyle value) {
  borderStyle_ = value;
  // The frame insets depend on border style and icons, so a change here resizes the client area
  // the children are aligned in.
  Changed(TChange::Style);
  Realign();
}

void TForm::SetBorderIcons(unsigned value) {
  borderIcons_ = value;
  Changed(TChange::Style);
  Realign();
}

TFrameInsets TForm::Frame() const {
  return CurrentBackend().FrameInsets(borderStyle_, borderIcons_);
}

int TForm::ClientWidth() const {
  const TFrameInsets f = Frame();
  // The outer width minus both side frames, never below 0. A 400-wide Sizeable form under the
  // headless backend gives 400 - 4 - 4 = 392.
  return std::max(Width() - f.left - f.right, 0);
}

int TForm::ClientHeight() const {
  const TFrameInsets f = Frame();
  // The same with the caption and bottom frame: 300 - 23 - 4 = 273 for the default headless
  // Sizeable form.
  return std::max(Height() - f.top - f.bottom, 0);
}

void TForm::SetClientSize(int width, int height) {
  const TFrameInsets f = Frame();
  // The inverse of ClientWidth and ClientHeight: the frame is added back and Left and Top stay, so
  // asking for 392x273 on a headless Sizeable form restores 400x300.
  SetBounds(Left(), Top(), width + f.left + f.right, height + f.top + f.bottom);
}

void TForm::SetClientWidth(int value) {
  // The other client dimension is read back first, so only one side changes.
  SetClientSize(value, ClientHeight());
}
void TForm::SetClientHeight(int value) {
  SetClientSize(ClientWidth(), value);
}

void TForm::BoundsFromWindow(int left, int top, int width, int height) {
  const int oldWidth = Width(), oldHeight = Height();
  // The minimums clamp only sizes reported from the window; a direct SetBounds is not limited
  // here.
  width = std::max(width, MinWidth);
  height = std::max(height, MinHeight);
  SetBounds(left, top, width, height);
  // OnResize fires only when the outer size really changed against the size before SetBounds, so a
  // pure move raises nothing.
  if ((Width() != oldWidth || Height() != oldHeight) && OnResize)
    Application->Guarded([&] { OnResize(this); });
}

void TForm::SetWindowState(TWindowState value) {
  // Setting the current state returns early, so the backend gets no change notice.
  if (value == windowState_) return;
  windowState_ = value;
  Changed(TChange::State);
}

void TForm::PlaceOnShow() {
  // Designed keeps the bounds as set; the other positions centre the current size.
  if (Position == TPosition::Designed) return;
  // Under the headless backend the screen is 1024x768 and the desktop 1024x738, so a 400x300 form
  // lands at (312,234) or (312,219).
  const TRect area = Position == TPosition::ScreenCenter ? CurrentBackend().ScreenRect()
                                                         : CurrentBackend().DesktopRect();
  SetBounds(area.Left + (area.Width() - Width()) / 2, area.Top + (area.Height() - Height()) / 2,
            Width(), Height());
}

void TForm::SetVisible(bool visible) {
  // A call with the current visibility does nothing, so OnShow, OnHide and activation never fire
  // twice.
  if (visible == Visible()) return;
  if (visible) {
    // Placement and OnShow run while still hidden, then the form becomes visible, picks its focus
    // and is activated last, so OnActivate sees a visible form with a focused control.
    PlaceOnShow();
    if (OnShow) Application->Guarded([&] { OnShow(this); });
    TControl::SetVisible(true);
    FocusFirst();
    Application->Activate(this);
  } else {
    // Hiding runs the other way: the window goes first, then OnHide, then FormHidden hands
    // activation back to an earlier visible form.
    TControl::SetVisible(false);
    if (OnHide) Application->Guarded([&] { OnHide(this); });
    Application->FormHidden(this);
  }
}

// The focus goes to the chosen active control, else to the first control in tab order.
void TForm::FocusFirst() {
  // A preset control that can take focus is only reported to the backend; activeControl_ already
  // holds it, so no OnEnter or OnExit is raised.
  if (activeControl_ != nullptr && activeControl_->CanFocus()) {
    CurrentBackend().FocusChanged(*this, activeControl_);
    return;
  }
  TWinControl* best = nullptr;
  // Windowed children are sorted by TabOrder (stable, so ties keep their Controls() order); the
  // first tab stop that can take focus wins, visible containers are searched in turn, and once one
  // is found every level skips its remaining children.
  std::function<void(TWinControl*)> walk = [&](TWinControl* parent) {
    std::vector<TWinControl*> children;
    for (TControl* c : parent->Controls())
      if (auto* w = dynamic_cast<TWinControl*>(c)) children.push_back(w);
    std::stable_sort(children.begin(), children.end(),
                     [](TWinControl* a, TWinControl* b) { return a->TabOrder < b->TabOrder; });
    for (TWinControl* w : children) {
      if (best != nullptr) return;
      if (w->TabStop && w->CanFocus())
        best = w;
      else if (w->Visible())
        walk(w);
    }
  };
  walk(this);
  // When nothing qualifies best is nullptr, and a preset control that could not take focus is
  // dropped through SetActiveControl.
  SetActiveControl(best);
}

void TForm::SetActiveControl(TWinControl* control) {
  // Reassigning the current control is a no-op, so OnExit and OnEnter fire only on a real change.
  if (control == activeControl_) return;
  TWinControl* old = activeControl_;
  // The field changes before the handlers run, so the old control's OnExit already sees the new
  // ActiveControl().
  activeControl_ = control;
  if (old != nullptr && old->OnExit) Application->Guarded([&] { old->OnExit(old); });
  CurrentBackend().FocusChanged(*this, control);
  if (control != nullptr && control->OnEnter)
    Application->Guarded([&] { control->OnEnter(control); });
}

bool TForm::Active() const {
  return Application->ActiveForm() == this;
}

ModalResult TForm::ShowModal() {
  return RunModal(true);
}

ModalResult TForm::ShowModalHidden() {
  return RunModal(false);
}

ModalResult TForm::RunModal(bool shown) {
  // Neither a visible form nor one already inside its modal loop can start another run; both
  // throw.
  if (Visible() || modal_) throw Exception("Cannot make a visible window modal");
  modal_ = true;
  modalResult_ = ModalResult::None;
  std::vector<TForm*> disabled;
  // Only other forms that are visible and enabled are disabled and remembered, so a form the
  // caller had disabled stays disabled afterwards.
  for (TForm* f : Application->Forms())
    if (f != this && f->Visible() && f->Enabled()) disabled.push_back(f);
  for (TForm* f : disabled) f->SetEnabled(false);

  // Whatever way the loop is left (a test failure unwinding included), the form goes away
  // and the other forms are usable again.
  struct Restore {
    TForm* form;
    std::vector<TForm*>& disabled;
    bool shown;
    ~Restore() {
      for (TForm* f : disabled) {
        const auto& all = Application->Forms();
        // Each remembered form is looked up again in Forms(), so one destroyed during the loop is
        // skipped.
        if (std::find(all.begin(), all.end(), f) != all.end()) f->SetEnabled(true);
      }
      // A shown form is hidden through SetVisible, which raises OnHide and FormHidden itself; a
      // hidden run raises both by hand, because SetVisible(false) returns early on a form that
      // never became visible.
      if (shown) {
        form->SetVisible(false);
      } else {
        if (form->OnHide) Application->Guarded([&] { form->OnHide(form); });
        Application->FormHidden(form);
      }
      // modal_ is cleared last, so OnHide handlers still see Modal() true.
      form->modal_ = false;
    }
  } restore{this, disabled, shown};

  if (shown) {
    SetVisible(true);
  } else {
    // The events of a form being shown, without its window.
    if (OnShow) Application->Guarded([&] { OnShow(this); });
    // The hidden run becomes the active form without being visible; the Restore destructor later
    // hands activation back through FormHidden.
    Application->Activate(this);
  }
  for (;;) {
    // Termination wins over any result: the loop ends with Cancel without asking OnCloseQuery or
    // OnClose.
    if (Application->Terminated()) {
      modalResult_ = ModalResult::Cancel;
      break;
    }
    // A result set by a button or SetModalResult is checked before each message. OnCloseQuery can
    // veto it, and so can OnClose by setting None; the result then goes back to None, so it has to
    // be set again.
    if (modalResult_ != ModalResult::None) {
      bool close = CloseQuery();
      if (close) {
        // The action starts as Hide; Free and Minimize also end the loop, since only None keeps
        // the form open.
        TCloseAction action = TCloseAction::Hide;
        if (OnClose) Application->Guarded([&] { OnClose(this, action); });
        close = action != TCloseAction::None;
      }
      if (close) break;
      modalResult_ = ModalResult::None;
    }
    // Under the headless backend this runs one timer or idle action, or throws a TestFailure when
    // nothing is left, which unwinds through Restore.
    Application->HandleMessage();
  }
  return modalResult_;
}

bool TForm::CloseQuery() {
  bool canClose = true;
  // canClose starts true, so with no handler the form may close.
  if (OnCloseQuery) Application->Guarded([&] { OnCloseQuery(this, canClose); });
  return canClose;
}

void TForm::Close() {
  // A modal form only records Cancel; its loop then asks OnCloseQuery and raises OnClose itself,
  // so they run once.
  if (modal_) {
    modalResult_ = ModalResult::Cancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = TCloseAction::Hide;
  if (OnClose) Application->Guarded([&] { OnClose(this, action); });
  // Minimize leaves the form visible and the program running; Hide and Free both only hide the
  // form here.
  switch (action) {
    case TCloseAction::None:
      return;
    case TCloseAction::Minimize:
      SetWindowState(TWindowState::Minimized);
      return;
    case TCloseAction::Hide:
    case TCloseAction::Free:
      SetVisible(false);
      break;
  }
  // Only a close that hid the main form ends the application; a vetoed or minimised close returns
  // earlier.
  if (Application->MainForm() == this) Application->Terminate();
}

static TButton* FindButton(const TWinControl* parent, bool wantDefault) {
  for (TControl* c : parent->Controls()) {
    if (auto* b = dynamic_cast<TButton*>(c)) {
      // The search is depth-first in Controls() order, not tab order. The first button with the
      // flag and its own Visible set wins, even inside a container; a button's children are not
      // searched.
      if ((wantDefault ? b->Default() : b->Cancel) && b->Visible()) return b;
    } else if (auto* w = dynamic_cast<TWinControl*>(c)) {
      if (TButton* found = FindButton(w, wantDefault)) return found;
    }
  }
  return nullptr;
}

TButton* TForm::DefaultButton() const {
  return FindButton(this, true);
}
TButton* TForm::CancelButton() const {
  return FindButton(this, false);
}

bool TForm::HandleKeyDown(uint16_t key, unsigned shift) {
  if (KeyPreview && OnKeyDown) {
    OnKeyDown(this, key, shift);
    // A preview handler swallows the key by setting it to 0; the focused control then never sees
    // it.
    if (key == 0) return true;
  }
  TWinControl* focus = activeControl_;
  if (focus != nullptr && focus->OnKeyDown) {
    focus->OnKeyDown(focus, key, shift);
    if (key == 0) return true;
  }
  // Enter presses the default button unless the focused control wants Return itself; a default
  // button that cannot take focus leaves Enter unused.
  if (key == vkReturn && !(focus != nullptr && focus->WantsReturn())) {
    if (TButton* b = DefaultButton(); b != nullptr && b->CanFocus()) {
      b->Click();
      return true;
    }
  }
  if (key == vkEscape && !(focus != nullptr && focus->WantsEscape())) {
    if (TButton* b = CancelButton(); b != nullptr && b->CanFocus()) {
      b->Click();
      return true;
    }
  }
  // Tab always counts as used up, even when no control can take the focus.
  if (key == vkTab) {
    // Next control in tab order among the focusable ones, wrapping around.
    std::vector<TWinControl*> order;
    std::function<void(TWinControl*)> walk = [&](TWinControl* parent) {
      std::vector<TWinControl*> children;
      for (TControl* c : parent->Controls())
        if (auto* w = dynamic_cast<TWinControl*>(c)) children.push_back(w);
      std::stable_sort(children.begin(), children.end(),
                       [](TWinControl* a, TWinControl* b) { return a->TabOrder < b->TabOrder; });
      // Unlike FocusFirst, this collects every tab stop and also descends into containers that are
      // tab stops themselves.
      for (TWinControl* w : children) {
        if (w->TabStop && w->CanFocus()) order.push_back(w);
        if (w->Visible()) walk(w);
      }
    };
    walk(this);
    if (!order.empty()) {
      auto it = std::find(order.begin(), order.end(), focus);
      const bool back = (shift & ssShift) != 0;
      // With order [A,B,C] and B focused, Tab gives C and Shift+Tab A; from C, Tab wraps to A;
      // with focus outside the list, Tab picks A and Shift+Tab C.
      if (it == order.end())
        it = back ? order.end() - 1 : order.begin();
      else if (back)
        it = it == order.begin() ? order.end() - 1 : it - 1;
      else
        it = it + 1 == order.end() ? order.begin() : it + 1;
      SetActiveControl(*it);
    }
    return true;
  }
  // False lets SendKey go on to the focused control's own key handling.
  return false;
}

void TForm::HandleKeyPress(char32_t key) {
  (void)FilterKeyPress(key);
}

char32_t TForm::FilterKeyPress(char32_t key) {
  if (KeyPreview && OnKeyPress) {
    OnKeyPress(this, key);
    // A preview handler that zeroes the character stops it before the focused control.
    if (key == 0) return 0;
  }
  TWinControl* focus = activeControl_;
  if (focus != nullptr && focus->OnKeyPress) focus->OnKeyPress(focus, key);
  // The focused control's handler may change or zero the character; what it leaves is returned.
  return key;
}

void TForm::SendKey(uint16_t key, unsigned shift) {
  if (HandleKeyDown(key, shift)) return;
  // DefaultKeyDown returning true ends the keystroke with no key press.
  if (activeControl_ != nullptr && activeControl_->DefaultKeyDown(key)) return;
  char32_t ch = 0;
  // Only Return, Escape, Backspace, Space, digits and letters type a character; a letter is
  // lowercased unless Shift is held, so 'A' alone types 'a'. Any other key ends after key down.
  if (key == vkReturn || key == vkEscape || key == vkBack || key == vkSpace)
    ch = key;
  else if (key >= '0' && key <= '9')
    ch = key;
  else if (key >= 'A' && key <= 'Z')
    ch = (shift & ssShift) ? key : key - 'A' + 'a';
  if (ch == 0) return;
  ch = FilterKeyPress(ch);
  // The focused control gets the character only if no handler zeroed it.
  if (ch != 0 && activeControl_ != nullptr) activeControl_->DefaultKeyPress(ch);
}

// ---------------------------------------------------------------------------------------
// TApplication
// ---------------------------------------------------------------------------------------

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() = default;

// Created once and never destroyed: forms may still exist while other static objects go
// away at exit, and the process ending takes the windows with it.
TApplication* const Application = new TApplication;

void TApplication::Run() {
  // Showing goes through Guarded, so an exception from OnShow reaches HandleException instead of
  // leaving Run before the loop.
  if (!terminated_ && ShowMainForm && mainForm_ != nullptr &&
      mainForm_->WindowState() != TWindowState::Minimized)
    Guarded([&] { mainForm_->Show(); });
  while (!terminated_) HandleMessage();
}

void TApplication::Terminate() {
  terminated_ = true;
  // Wake lets a backend blocked waiting for a message notice the flag; the headless Wake does
  // nothing.
  CurrentBackend().Wake();
}

void TApplication::HandleMessage() {
  // A non-fatal exception from dispatch goes to HandleException and the loop goes on.
  Guarded([] { CurrentBackend().HandleMessage(); });
}

void TApplication::ProcessMessages() {
  Guarded([] { CurrentBackend().ProcessMessages(); });
}

void TApplication::HandleException(const std::exception& e) {
  // An assigned OnException replaces the box entirely.
  if (OnException) {
    OnException(this, e);
    return;
  }
  // Under the headless backend this box is recorded and must match an expectation, so an unhandled
  // error shows in a test as a plain box.
  CurrentBackend().MessageBox(e.what(), Title, PlainButtons::OK);
}

bool TApplication::CanHandle(const std::exception& e) const {
  return !CurrentBackend().IsFatal(e);
}

void TApplication::Guarded(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    // Fatal exceptions are rethrown unchanged, so a test failure unwinds through every modal loop.
    if (!CanHandle(e)) throw;
    HandleException(e);
  }
}

void TApplication::Activate(TForm* form) {
  if (form == activeForm_) return;
  TForm* previous = activeForm_;
  // The form is taken out of the history first, so it is never both active and in activation_.
  activation_.erase(std::remove(activation_.begin(), activation_.end(), form), activation_.end());
  if (previous != nullptr) {
    // The previous form goes to the back, the most recent end, which FormHidden pops first.
    activation_.push_back(previous);
    if (previous->OnDeactivate) Guarded([&] { previous->OnDeactivate(previous); });
  }
  // activeForm_ changes after OnDeactivate, so that handler still sees the old form as
  // ActiveForm().
  activeForm_ = form;
  if (form != nullptr && form->OnActivate) Guarded([&] { form->OnActivate(form); });
}

void TApplication::FormHidden(TForm* form) {
  activation_.erase(std::remove(activation_.begin(), activation_.end(), form), activation_.end());
  // Hiding a form that is not active only removes it from the history.
  if (activeForm_ != form) return;
  activeForm_ = nullptr;
  if (form->OnDeactivate) Guarded([&] { form->OnDeactivate(form); });
  // The history is popped newest first; entries no longer visible are dropped, and if none remain
  // no form is active.
  while (!activation_.empty()) {
    TForm* back = activation_.back();
    activation_.pop_back();
    if (back->Visible()) {
      Activate(back);
      return;
    }
  }
}

void TApplication::BlockSessionEnd(const std::string& reason) {
  CurrentBackend().SessionEndBlocked(reason);
}

void TApplication::AllowSessionEnd() {
  CurrentBackend().SessionEndBlocked(std::nullopt);
}

void TApplication::Reset() {
  // The owned components are destroyed first, while the lists and pointers that form destructors
  // edit are still in place.
  DestroyComponents();
  terminated_ = false;
  mainForm_ = nullptr;
  activeForm_ = nullptr;
  activation_.clear();
  Title.clear();
  ShowMainForm = true;
  OnException = nullptr;
}

}  // namespace toolkit
