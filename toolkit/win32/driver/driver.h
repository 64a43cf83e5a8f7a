// A driver for real windows, as a person would use them: find a window by caption and
// class, find its controls by class and text, press buttons, fill in edit fields, close
// windows. The Wine tests of the toolkit and of the setup use it, from a second thread of
// the program under test or from the separate windriver program.
//
// Windows are identified by opaque handles (the system's window handle as an integer).
// Waiting functions poll every 20 ms until the condition holds or the time is up.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace toolkit::windriver {

using Window = uintptr_t;

// A visible top-level window with exactly this caption (and this class, unless empty).
std::optional<Window> FindTopWindow(const std::string& caption, const std::string& className = "");
std::optional<Window> WaitForWindow(const std::string& caption, const std::string& className,
                                    int timeoutMs);
// True once no visible top-level window has this caption.
bool WaitUntilGone(const std::string& caption, int timeoutMs);

// A descendant of `parent` of this class (the system's class name, such as "BUTTON" or
// "EDIT"; any when empty) and text (ampersands ignored; any when empty); `index` counts the
// matches in creation order.
std::optional<Window> FindChild(Window parent, const std::string& className,
                                const std::string& text, int index = 0);

// Presses a button (refused, returning false, when it is disabled or hidden). The press is
// posted, so a button that opens a modal box does not block the caller.
bool Click(Window button);
// Replaces the text of an edit field, as typing would (the field reports the change).
bool SetText(Window control, const std::string& text);
std::string GetText(Window window);
bool IsEnabled(Window window);
bool IsVisible(Window window);
// Where a window lies: a child window's edges in its parent's client area, a top-level
// window's on the screen (frame included); and the size of its client area.
struct Placement {
  int left = 0, top = 0, right = 0, bottom = 0;
  int clientWidth = 0, clientHeight = 0;
};
Placement PlacementOf(Window window);
// The window that owns a top-level window, 0 for none.
Window OwnerOf(Window window);
// Posts a key press (down and up) to a window, which the program's message loop receives.
bool PressKey(Window window, unsigned virtualKey);
// A left-button click (press and release) at a point of the window's client area, posted.
bool ClickAt(Window window, int x, int y);
// Asks the window to close, as its close box does.
bool RequestClose(Window window);
// Asks the window to close through its system command, as the task bar's "Close window"
// does.
bool RequestSystemClose(Window window);
// Asks the window whether the session may end (log-off, shutdown): its answer, nullopt when
// it does not answer in time.
std::optional<bool> QueryEndSession(Window window);
// Whether a combo box's list is dropped down.
bool DroppedDown(Window combo);

// A keystroke as the keyboard makes it: a virtual key (13 Enter, 27 Esc, 9 Tab, 112 F1 ...)
// or, with virtualKey 0, a character typed (any character of the Unicode basic plane).
struct Keystroke {
  unsigned virtualKey = 0;
  char16_t character = 0;
};
// Types through the system's input, as the keyboard does: the keys go to the control that
// has the focus in the foreground window, whichever that is (none: they are lost).
bool TypeKeystrokes(const std::vector<Keystroke>& keys);
// The window that has the keyboard now (the foreground window), 0 for none.
Window ForegroundWindow();
// The control that has the keyboard focus in the program (the thread) of a window, 0 when
// none has it.
Window FocusOf(Window window);

// Changes a top-level window's outer size (as the user drags its frame), or maximises it
// (as its maximise box does).
bool Resize(Window window, int width, int height);
bool Maximize(Window window);
// What the screen shows in a window's client area: pixels as 0xRRGGBB, row by row from the
// top; empty when it cannot be read.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
Picture ClientPicture(Window window);
// A colour of the system's scheme by name ("window", "btnface", "windowtext", "btntext",
// "graytext"), as 0xRRGGBB.
std::optional<uint32_t> SystemColour(const std::string& name);
// For an edit field: its caret and the end of its text, and whether the last character of
// the text is in view.
bool CaretAtEnd(Window edit);
bool ShowsEndOfText(Window edit);
// Every visible top-level window as "caption [class]", for failure messages.
std::vector<std::string> ListWindows();
// Every visible top-level window of this process, for clean-up after a failed step; and
// every one, hidden ones too.
std::vector<Window> OwnWindows();
std::vector<Window> OwnWindowsHiddenToo();
// Every visible top-level window of a program StartProgram started.
std::vector<Window> WindowsOf(uintptr_t program);
// A window's class name ("TkForm", "BUTTON").
std::string ClassName(Window window);

// The program's own command-line arguments in UTF-8 (argv of a narrow main is in the
// ANSI code page and loses Cyrillic captions).
std::vector<std::string> CommandLineArguments();

// Starts a program (its path and arguments, quoted as needed); 0 on failure, when
// LastError() tells the system's reason.
uintptr_t StartProgram(const std::vector<std::string>& commandLine);
unsigned long LastError();
// The program's exit code once it has ended, nullopt if it is still running after the time.
std::optional<int> WaitForProgram(uintptr_t program, int timeoutMs);
void StopProgram(uintptr_t program);

}  // namespace toolkit::windriver
