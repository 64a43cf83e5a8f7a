// The seam between the portable model and the backend that shows it.
//
// The model calls the active backend for everything that needs a display: text metrics,
// frame sizes, mirroring property changes into real windows, focus, timers, the message
// loop, boxes and dialogs. Two backends implement it: toolkit/headless (always present, the
// default) and toolkit/win32 (Windows builds; a program that links the object library
// `toolkit_win32` installs it before main starts).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "toolkit/dialogs.h"
#include "toolkit/forms.h"

namespace toolkit::detail {

class Backend {
 public:
  virtual ~Backend() = default;

  // Text metrics with the given font: the extent of one line, and the height of a text
  // wrapped at word boundaries into lines no wider than `width` (explicit line breaks
  // honoured). Layout code uses only these, so it runs the same way on both backends.
  virtual TSize TextExtent(const TFont& font, std::string_view text) = 0;
  virtual int WrappedTextHeight(const TFont& font, std::string_view text, int width) = 0;
  virtual TFrameInsets FrameInsets(TFormBorderStyle style, unsigned borderIcons) = 0;
  virtual TRect ScreenRect() = 0;   // the whole screen
  virtual TRect DesktopRect() = 0;  // the work area (screen minus task bar)

  // Mirroring of the model.
  virtual void Changed(TControl& control, TChange what) = 0;
  virtual void Destroyed(TControl& control) = 0;
  virtual void FocusChanged(TForm& form, TWinControl* control) = 0;
  virtual void TimerChanged(TTimer& timer) = 0;
  virtual void TimerDestroyed(TTimer& timer) = 0;

  // The message loop: handle one message, waiting for it; handle what is pending and
  // return; wake a waiting loop (after Terminate).
  virtual void HandleMessage() = 0;
  virtual void ProcessMessages() = 0;
  virtual void Wake() = 0;
  // Exceptions that must not be swallowed by the application's error handler (test
  // failures of the headless driver).
  virtual bool IsFatal(const std::exception&) { return false; }

  // Boxes and dialogs (see dialogs.h for their contract).
  virtual ModalResult MessageDlg(const std::string& text, MsgKind kind, unsigned buttons) = 0;
  virtual ModalResult MessageBox(const std::string& text, const std::string& caption,
                                 PlainButtons buttons) = 0;
  virtual std::optional<std::string> OpenFileDialog(const std::string& title,
                                                    const std::string& filter,
                                                    const std::string& initialDir) = 0;
  virtual std::optional<std::string> BrowseForFolder(const std::string& caption,
                                                     const std::string& startDir,
                                                     bool allowCreate) = 0;
  virtual std::optional<std::string> SelectDirectory(const std::string& caption,
                                                     const std::string& startDir) = 0;
  virtual void SetCursor(Cursor cursor) = 0;
  // Log-off and shutdown refused with this reason, or allowed again (nullopt).
  virtual void SessionEndBlocked(const std::optional<std::string>& reason) = 0;
  virtual bool SaveScreenImage(const std::string&) { return false; }
};

Backend& CurrentBackend();
void InstallBackend(Backend* backend);  // nullptr: back to the headless backend
Backend& HeadlessBackend();

}  // namespace toolkit::detail
