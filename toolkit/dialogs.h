// Modal message boxes, the standard dialogs, the screen cursor and message processing: the
// part of the toolkit that every layer (the archive reader included) may call.
//
// Each call goes to the active backend: toolkit/win32 shows real windows, toolkit/headless
// answers from the test driver's queue of expected boxes (toolkit/headless/driver.h).
// Texts are UTF-8.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace toolkit {

// The answer of a modal box or form; the values follow the Windows form library's
// modal results.
enum class ModalResult {
  None = 0,
  OK = 1,
  Cancel = 2,
  Abort = 3,
  Retry = 4,
  Ignore = 5,
  Yes = 6,
  No = 7,
  Next = 8
};

// Message boxes of the setup, by kind; the caption comes from the kind:
// Error "Ошибка", Warning "Предупреждение", Information "Информация",
// Confirmation "Подтверждение".
enum class MsgKind { Error, Warning, Information, Confirmation };

// Buttons, any set: "OK", "Да", "Нет", "Отмена", "Повтор", "Далее".
enum MsgButtons : unsigned {
  mbOK = 1u << 0,
  mbYes = 1u << 1,
  mbNo = 1u << 2,
  mbCancel = 1u << 3,
  mbRetry = 1u << 4,
  mbNext = 1u << 5,
};

// Shows a modal box and returns the button pressed (OK, Yes, No, Cancel, Retry or Next).
// Closing the box without a button returns ModalResult::Cancel. With a box answerer set,
// the answerer answers instead and nothing is shown.
ModalResult MessageDlg(const std::string& text, MsgKind kind, unsigned buttons);

// A plain box with a caption of the caller's (the archive reader's English boxes, the
// application's default error handler); the answerer and the observer see it too.
enum class PlainButtons { OK, OKCancel, YesNo };
ModalResult MessageBox(const std::string& text, const std::string& caption, PlainButtons buttons);

// A box as the answerer and the observer see it, message box or plain box.
struct BoxQuestion {
  std::string caption;  // the kind's caption, or the plain box's own
  std::string text;
  std::optional<MsgKind> kind;  // nullopt for a plain box
  unsigned buttons = 0;         // MsgButtons bits (a plain box: OK, OK + Cancel, Yes + No)
};
// Answers every box without showing it, for a run that nobody watches: when set, MessageDlg
// and MessageBox return its answer. An empty function shows boxes again.
using BoxAnswerer = std::function<ModalResult(const BoxQuestion& box)>;
void SetBoxAnswerer(BoxAnswerer answerer);
// Sees every box and its answer, shown or answered (the installation log).
using BoxObserver = std::function<void(const BoxQuestion& box, ModalResult answer)>;
void SetBoxObserver(BoxObserver observer);

// The open-file dialog: `filter` is "Description|pattern|Description|pattern...".
// nullopt when cancelled.
std::optional<std::string> OpenFileDialog(const std::string& title, const std::string& filter,
                                          const std::string& initialDir);

// The folder browser, starting at `startDir`; with `allowCreate` the user may make a new
// folder (asking first). nullopt when cancelled.
std::optional<std::string> BrowseForFolder(const std::string& caption, const std::string& startDir,
                                           bool allowCreate);

// The folder-selection dialog of the setup (drive list, folder tree, file list, folder-name
// field). A typed folder that does not exist asks "Указанный каталог не существует. Создать
// его?" with "Да" and "Нет"; "Нет" keeps the dialog open. Creates nothing itself.
std::optional<std::string> SelectDirectory(const std::string& caption, const std::string& startDir);

enum class Cursor { Default, HourGlass };
void SetCursor(Cursor cursor);
Cursor GetCursor();

// Processes pending window messages (timers, clicks) and returns.
void ProcessMessages();

}  // namespace toolkit
