// Forms and the application object.
//
// A form is a top-level window: caption, frame, placement, key preview, modal showing with
// a modal result, close query, activation. The application object holds the main form and
// runs the message loop; `Terminate` ends the main loop and makes every modal loop end with
// the cancel result.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/controls.h"

namespace toolkit {

enum class TFormBorderStyle { None, Single, Sizeable, Dialog };
enum TBorderIconFlag : unsigned {
  biSystemMenu = 1u << 0,
  biMinimize = 1u << 1,
  biMaximize = 1u << 2
};
enum class TPosition { Designed, ScreenCenter, DesktopCenter };
enum class TWindowState { Normal, Minimized, Maximized };
enum class TCloseAction { None, Hide, Free, Minimize };

using TCloseQueryEvent = std::function<void(TObject* sender, bool& canClose)>;
using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;

// Distances between the outer edge of a form and its client area.
struct TFrameInsets {
  int left = 0, top = 0, right = 0, bottom = 0;
};

class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle value);
  unsigned BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(unsigned value);
  TPosition Position = TPosition::Designed;
  bool KeyPreview = false;
  // Smallest outer size the user may give a sizeable form (0: no limit).
  int MinWidth = 0, MinHeight = 0;

  // Outer size and position come from TControl; the client area excludes the frame.
  int ClientWidth() const override;
  int ClientHeight() const override;
  void SetClientWidth(int value);
  void SetClientHeight(int value);
  void SetClientSize(int width, int height);
  TFrameInsets Frame() const;

  TWindowState WindowState() const { return windowState_; }
  void SetWindowState(TWindowState value);

  void SetVisible(bool visible) override;
  // Shows the form modally: disables the other forms, raises the show and activation events,
  // runs a message loop until the modal result is set and the close query agrees (or the
  // application terminates: then the result is Cancel), hides the form, enables the others.
  ModalResult ShowModal();
  // Runs the form modally as ShowModal does (the other forms disabled, the show and
  // activation events raised, the modal loop until the result is set or the application
  // ends) without ever showing its window: a run that nobody watches goes through the same
  // handlers. Visible() stays false.
  ModalResult ShowModalHidden();
  bool Modal() const { return modal_; }
  toolkit::ModalResult GetModalResult() const { return modalResult_; }
  void SetModalResult(toolkit::ModalResult value) { modalResult_ = value; }
  // A close request (close box, Alt+F4, Esc handlers): a modal form ends with Cancel; any
  // other asks OnCloseQuery, raises OnClose and hides the form (the main form ends the
  // application).
  void Close();
  // Asks OnCloseQuery; true when the form may close.
  bool CloseQuery();

  // The focused control (nullptr: none). Setting it before the form is shown chooses the
  // control that gets the focus when the form opens.
  TWinControl* ActiveControl() const { return activeControl_; }
  void SetActiveControl(TWinControl* control);
  bool Active() const;

  // Keyboard input as the form receives it: key preview, then the focused control, then
  // the dialog keys (Enter presses the default button, Esc the cancel button) unless the
  // focused control wants them itself. Return true when the key was used up.
  bool HandleKeyDown(uint16_t key, unsigned shift);
  void HandleKeyPress(char32_t key);
  // The key-press handlers only (preview, then the focused control): the character left
  // for the control's own reaction, 0 when a handler swallowed it.
  char32_t FilterKeyPress(char32_t key);
  // A whole keystroke: key down (the form's rules, then the focused control's own reaction)
  // and, for keys that type a character, key press.
  void SendKey(uint16_t key, unsigned shift = 0);

  TButton* DefaultButton() const;
  TButton* CancelButton() const;

  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TCloseQueryEvent OnCloseQuery;
  TCloseEvent OnClose;
  TNotifyEvent OnResize;

  // The backend reports the user's resizing of the real window.
  void BoundsFromWindow(int left, int top, int width, int height);

 private:
  friend class TApplication;
  void PlaceOnShow();
  void FocusFirst();
  ModalResult RunModal(bool shown);
  TFormBorderStyle borderStyle_ = TFormBorderStyle::Sizeable;
  unsigned borderIcons_ = biSystemMenu | biMinimize | biMaximize;
  TWindowState windowState_ = TWindowState::Normal;
  bool modal_ = false;
  toolkit::ModalResult modalResult_ = toolkit::ModalResult::None;
  TWinControl* activeControl_ = nullptr;
};

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  std::string Title;
  TForm* MainForm() const { return mainForm_; }
  // Creates a form owned by the application; the first one becomes the main form.
  template <class F, class... Args>
  F* CreateForm(Args&&... args) {
    F* form = new F(this, std::forward<Args>(args)...);
    if (mainForm_ == nullptr) mainForm_ = form;
    return form;
  }
  void SetMainForm(TForm* form) { mainForm_ = form; }

  // Shows the main form (unless termination was already asked for, the form is minimised
  // or ShowMainForm is false) and runs the message loop until Terminate.
  void Run();
  // False: Run leaves the main form hidden (a program that works without its window).
  bool ShowMainForm = true;
  void Terminate();
  bool Terminated() const { return terminated_; }
  // Handles one message, waiting for it (the headless backend: one step of the driver).
  void HandleMessage();
  void ProcessMessages();

  // The default error handler: OnException if assigned, else a box with the message text.
  std::function<void(TObject* sender, const std::exception& e)> OnException;
  void HandleException(const std::exception& e);
  // False for the exceptions that no handler may swallow (the headless driver's test
  // failures): Guarded lets them through, and so must code that catches every error.
  bool CanHandle(const std::exception& e) const;
  // Calls `action`, sending any exception it raises to HandleException; what event
  // dispatch in the backends uses.
  void Guarded(const std::function<void()>& action);

  // Every form alive, in creation order, and the active one.
  const std::vector<TForm*>& Forms() const { return forms_; }
  TForm* ActiveForm() const { return activeForm_; }
  // Makes `form` the active form, raising OnDeactivate and OnActivate.
  void Activate(TForm* form);
  // The form stops being shown: the previously active one becomes active again.
  void FormHidden(TForm* form);

  // Log-off and shutdown are refused while the program must not be cut short (an
  // installation that is placing files): `reason` is what the system shows the user about
  // the refusal. AllowSessionEnd lets them through again.
  void BlockSessionEnd(const std::string& reason);
  void AllowSessionEnd();

  // Back to the state of a freshly started program (tests run many programs in one process).
  void Reset();

 private:
  friend class TForm;
  bool terminated_ = false;
  TForm* mainForm_ = nullptr;
  TForm* activeForm_ = nullptr;
  std::vector<TForm*> forms_;
  std::vector<TForm*> activation_;  // forms that were active before, oldest first
};

// The application object of the program.
extern TApplication* const Application;

}  // namespace toolkit
