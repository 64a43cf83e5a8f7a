// The headless backend's driver: how tests (and console programs) stand in for the user.
//
// Without a display the toolkit is the model alone. This driver finds forms and controls by
// name, presses buttons, types into edit fields, ticks check-list items, sends keys, moves a
// virtual clock that fires timers, and answers message boxes and dialogs:
// - from a queue of expected boxes: each shown box must match the next expectation (kind or
//   caption, and text) and gets its answer; a box nobody expected, or one that differs from
//   the expectation, throws TestFailure with its text;
// - or, when installed, from a box handler (console programs: print the text, pick an
//   answer).
// Every box shown is recorded. Once the application has been told to end, boxes close at
// once with the cancel answer (dialogs with none) and take no expectation, as real ones do.
//
// The message loop (Application->Run, modal forms) runs without a display: each step fires
// a timer that is due, else runs the next action queued with WhenIdle, else moves the
// clock to the next enabled timer; with none of these left, the program would wait for a
// user forever, so the step throws TestFailure instead. A queued action stands for a person
// who takes one second to act: the clock moves on by 1000 ms first, and timers falling due
// within that second fire before the action.
//
// Text metrics are a fixed approximation, so layouts come out the same on every machine:
// a character of a font with character height h is (5h + 5) / 11 pixels wide (5 for the
// window font's 11), a line is h + 2 pixels high; wrapping breaks at spaces and never
// inside a word, like the system's word wrap.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/forms.h"

namespace toolkit::headless {

// A failure of the scripted run: an unexpected or mismatched box, a control that is not
// there or cannot be used, a message loop with nothing left to do. It is not a
// toolkit::Exception, so the application's error handler lets it through to the test.
class TestFailure : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

enum class BoxType { Message, Plain, OpenFile, BrowseFolder, SelectDirectory };

// What a box or dialog showed.
struct BoxInfo {
  BoxType type = BoxType::Message;
  std::optional<MsgKind> kind;  // message boxes by kind
  std::string caption;          // the kind's caption, the plain box's caption, the dialog title
  std::string text;             // the message; for dialogs the start folder
  unsigned buttons = 0;         // MsgButtons bits (plain boxes too: OK, OK+Cancel, Yes+No)
  std::string filter;           // open-file dialog
  bool allowCreate = false;     // folder browser
  std::string Describe() const;
};

// The answer: the button pressed (Cancel also stands for closing the box) and, for the
// file and folder dialogs, the path chosen.
struct BoxAnswer {
  ModalResult result = ModalResult::Cancel;
  std::optional<std::string> path;
  BoxAnswer(ModalResult r) : result(r) {}  // NOLINT: answers read naturally as results
  static BoxAnswer Path(std::string p) {
    BoxAnswer a(ModalResult::OK);
    a.path = std::move(p);
    return a;
  }
};

using BoxHandler = std::function<BoxAnswer(const BoxInfo&)>;
// Installs a handler that answers every box (nullptr: back to the expectation queue).
void SetBoxHandler(BoxHandler handler);

// Installs an observer told of every change of a control's properties, as a display would
// be (nullptr removes it): the unattended setup logs its progress bar with it.
using ChangeObserver = std::function<void(TControl&, TChange)>;
void SetChangeObserver(ChangeObserver observer);

// Expectations, answered in the order given.
void ExpectBox(MsgKind kind, const std::string& text, ModalResult answer);
// A plain box with this caption.
void ExpectBox(const std::string& caption, const std::string& text, ModalResult answer);
// A dialog of the given type; nullopt cancels it. The text (start folder) is not compared.
void ExpectDialog(BoxType type, std::optional<std::string> answer);
// Descriptions of expectations that no box has met yet.
std::vector<std::string> UnmetExpectations();
// Every box shown since the last Reset, in order.
const std::vector<BoxInfo>& ShownBoxes();

// Finding forms and controls by name (TestFailure when absent or of another class).
TForm* FindForm(const std::string& name);
TComponent* FindComponent(const TComponent& root, const std::string& name);
template <class T>
T& Get(const TComponent& root, const std::string& name) {
  T* found = dynamic_cast<T*>(FindComponent(root, name));
  if (found == nullptr) throw TestFailure("no control of the expected class named " + name);
  return *found;
}

// The user's actions. Each checks that the control is visible and enabled on a form that
// is enabled, as a person could only use such a control.
void Click(TButton& button);
void Click(const TComponent& root, const std::string& buttonName);
void TypeText(TEdit& edit, const std::string& text);  // replaces the field's text
void ToggleCheck(TCheckListBox& list, int index);
void SendKey(TForm& form, uint16_t key, unsigned shift = 0);
void CloseByUser(TForm& form);  // the close box (or Alt+F4)

// The virtual clock, in milliseconds.
uint64_t Now();
// Moves the clock forward, firing every timer that falls due on the way, in time order.
void AdvanceTime(uint64_t ms);
// Moves the clock to the next enabled timer and fires it; false when no timer is enabled.
bool FireNextTimer();

// An action for the message loop to run when it would otherwise wait for the user.
void WhenIdle(std::function<void()> action);

Cursor CurrentCursor();
// The reason log-off and shutdown are refused with (TApplication::BlockSessionEnd), or
// nullopt while they are allowed.
std::optional<std::string> SessionEndBlockReason();

// Forgets expectations, recorded boxes, the handler and the observer, idle actions and
// timers, allows the session's end again, sets the clock to 0 and resets the application
// object (destroying its forms).
void Reset();

}  // namespace toolkit::headless
