// The Win32 backend's real windows under a driver that works them from a second thread the
// way a person would: finds the window by caption and class, presses its buttons, types,
// sends keys. Runs under Wine in the Windows build.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>

#include "platform/platform.h"
#include "toolkit/dialogs.h"
#include "toolkit/forms.h"
#include "toolkit/win32/driver/driver.h"

namespace toolkit {
namespace {

namespace wd = windriver;
constexpr int kWaitMs = 15000;

// Runs the driver's steps on a second thread. A step that fails records why and then
// closes every window of this process, so that the modal loop on the test's thread ends
// and the test reports the failure instead of hanging.
class Driver {
 public:
  explicit Driver(std::function<void()> steps)
      : thread_([this, steps = std::move(steps)] {
          try {
            steps();
          } catch (const std::exception& e) {
            failure_ = e.what();
            while (!uiDone_) {
              for (wd::Window w : wd::OwnWindows()) wd::RequestClose(w);
              std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
          }
        }) {}
  // Call when the test's thread has come back from the modal call; the driver's failure.
  std::string Finish() {
    uiDone_ = true;
    thread_.join();
    return failure_;
  }

 private:
  std::string failure_;
  std::atomic<bool> uiDone_{false};
  std::thread thread_;
};

std::string WindowList() {
  std::string all;
  for (const std::string& w : wd::ListWindows()) all += "\n  " + w;
  return all;
}

wd::Window Need(std::optional<wd::Window> w, const std::string& what) {
  if (!w) throw std::runtime_error("not found: " + what + "; windows on screen:" + WindowList());
  return *w;
}

void Check(bool condition, const std::string& what) {
  if (!condition) throw std::runtime_error(what);
}

const std::string kRetryText =
    "Ошибка при обновлении файла \"C:\\LM4\\lm4.dll\".\r\nПри повторном возникновении ошибки "
    "нажмите кнопку \"Далее\".";

TEST(Win32Boxes, RetryNextBoxReturnsThePressedButton) {
  struct Case {
    const char* button;  // nullptr: the close box
    ModalResult expected;
  };
  for (const Case& c : {Case{"Повтор", ModalResult::Retry}, Case{"Далее", ModalResult::Next},
                        Case{nullptr, ModalResult::Cancel}}) {
    SCOPED_TRACE(c.button ? c.button : "close box");
    Driver driver([&] {
      const wd::Window box =
          Need(wd::WaitForWindow("Предупреждение", "TkForm", kWaitMs), "the warning box");
      Check(wd::GetText(Need(wd::FindChild(box, "STATIC", ""), "the text")) == kRetryText,
            "the box shows another text");
      const wd::Window retry = Need(wd::FindChild(box, "BUTTON", "Повтор"), "button Повтор");
      const wd::Window next = Need(wd::FindChild(box, "BUTTON", "Далее"), "button Далее");
      Check(!wd::FindChild(box, "BUTTON", "OK"), "the box has an OK button too");
      if (c.button == nullptr)
        Check(wd::RequestClose(box), "close request not posted");
      else
        Check(wd::Click(std::string(c.button) == "Повтор" ? retry : next),
              "button could not be pressed");
    });
    const ModalResult result = MessageDlg(kRetryText, MsgKind::Warning, mbRetry | mbNext);
    EXPECT_EQ(driver.Finish(), "");
    EXPECT_EQ(result, c.expected);
  }
}

// The main window and a dialog in the shape of the environment window.
struct ModalSetup {
  TForm main{nullptr};
  TForm dialog{nullptr};
  TEdit* edit = new TEdit(&dialog);
  TButton* ok = new TButton(&dialog);
  TButton* cancel = new TButton(&dialog);
  ModalSetup() {
    main.SetCaption("Главная форма");
    main.SetBorderStyle(TFormBorderStyle::Dialog);
    main.SetClientSize(400, 200);
    dialog.SetCaption("Модальная форма");
    dialog.SetBorderStyle(TFormBorderStyle::Dialog);
    dialog.Position = TPosition::ScreenCenter;
    dialog.SetClientSize(300, 120);
    edit->SetParent(&dialog);
    edit->SetBounds(10, 10, 280, 21);
    ok->SetParent(&dialog);
    ok->SetCaption("OK");
    ok->SetBounds(120, 85, 75, 25);
    ok->SetDefault(true);
    ok->ModalResultValue = ModalResult::OK;
    cancel->SetParent(&dialog);
    cancel->SetCaption("Отмена");
    cancel->SetBounds(208, 85, 75, 25);
    cancel->Cancel = true;
    cancel->ModalResultValue = ModalResult::Cancel;
    dialog.SetActiveControl(edit);
    main.Show();
  }
};

TEST(Win32Forms, ModalFormReturnsItsModalResultAndDisablesTheMainForm) {
  struct Case {
    const char* name;
    std::function<void(wd::Window dialog)> act;
    ModalResult expected;
  };
  const Case cases[] = {
      {"OK",
       [](wd::Window d) {
         Check(wd::Click(Need(wd::FindChild(d, "BUTTON", "OK"), "OK")), "click");
       },
       ModalResult::OK},
      {"Отмена",
       [](wd::Window d) {
         Check(wd::Click(Need(wd::FindChild(d, "BUTTON", "Отмена"), "Отмена")), "click");
       },
       ModalResult::Cancel},
      {"Enter in the edit field",
       [](wd::Window d) { wd::PressKey(Need(wd::FindChild(d, "EDIT", ""), "edit"), vkReturn); },
       ModalResult::OK},
      {"Esc",
       [](wd::Window d) { wd::PressKey(Need(wd::FindChild(d, "EDIT", ""), "edit"), vkEscape); },
       ModalResult::Cancel},
      {"close box", [](wd::Window d) { wd::RequestClose(d); }, ModalResult::Cancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModalSetup s;
    Driver driver([&] {
      const wd::Window dialog =
          Need(wd::WaitForWindow("Модальная форма", "TkForm", kWaitMs), "the modal form");
      const wd::Window main = Need(wd::FindTopWindow("Главная форма", "TkForm"), "the main form");
      Check(!wd::IsEnabled(main), "the main form is enabled while the modal form is open");
      wd::SetText(Need(wd::FindChild(dialog, "EDIT", ""), "edit"), "C:\\Папка");
      c.act(dialog);
    });
    const ModalResult result = s.dialog.ShowModal();
    EXPECT_EQ(driver.Finish(), "");
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(s.edit->Text(), "C:\\Папка") << "typing reaches the model";
    EXPECT_TRUE(s.main.Enabled());
  }
}

// With a title, the forms belong to the application's own window, whose text the task bar
// shows; the main form's caption stays the form's.
TEST(Win32Forms, TheApplicationTitleIsTheTaskBarText) {
  Application->Title = "Программа установки";
  ModalSetup s;
  Driver driver([&] {
    const wd::Window dialog =
        Need(wd::WaitForWindow("Модальная форма", "TkForm", kWaitMs), "the modal form");
    const wd::Window app =
        Need(wd::FindTopWindow("Программа установки", "TkApplication"), "the application's window");
    const wd::Window main = Need(wd::FindTopWindow("Главная форма", "TkForm"), "the main form");
    Check(wd::IsVisible(app), "the application's window is not shown");
    Check(wd::OwnerOf(main) == app, "the main form has an owner of its own");
    const wd::Placement p = wd::PlacementOf(app);
    Check(p.right == p.left && p.bottom == p.top, "the application's window has a size");
    wd::RequestClose(dialog);
  });
  EXPECT_EQ(s.dialog.ShowModal(), ModalResult::Cancel);
  EXPECT_EQ(driver.Finish(), "");
  Application->Title.clear();
}

// After a modal form closes, the form below may hold the focus itself, with no control
// focused: a key reaches its key-press handler once, not once more as "the focused control".
TEST(Win32Forms, AFormHoldingTheFocusItselfSeesAKeyOnce) {
  ModalSetup s;
  s.main.KeyPreview = true;
  int escapes = 0;
  bool marker = false;
  s.main.OnKeyPress = [&](TObject*, char32_t& key) { escapes += key == vkEscape; };
  s.main.OnKeyDown = [&](TObject*, uint16_t& key, unsigned) { marker = marker || key == 'Q'; };
  Driver driver([&] {
    const wd::Window dialog =
        Need(wd::WaitForWindow("Модальная форма", "TkForm", kWaitMs), "the modal form");
    Check(wd::Click(Need(wd::FindChild(dialog, "BUTTON", "OK"), "OK")), "click");
    Check(wd::WaitUntilGone("Модальная форма", kWaitMs), "the modal form stays");
    const wd::Window main = Need(wd::FindTopWindow("Главная форма", "TkForm"), "the main form");
    Check(wd::ClickAt(main, 200, 100), "clicking the form");  // the form takes the focus
    Check(wd::PressKey(main, vkEscape) && wd::PressKey(main, 'Q'), "posting the keys");
  });
  EXPECT_EQ(s.dialog.ShowModal(), ModalResult::OK);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (!marker && std::chrono::steady_clock::now() < end) {
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(driver.Finish(), "");
  EXPECT_TRUE(marker);
  EXPECT_EQ(escapes, 1);
}

TEST(Win32Forms, KeyPreviewSeesF1BeforeTheFocusedControl) {
  ModalSetup s;
  s.dialog.KeyPreview = true;
  std::vector<std::string> seen;
  s.dialog.OnKeyDown = [&](TObject*, uint16_t& key, unsigned) {
    seen.push_back("form " + std::to_string(key));
    if (key == vkF1) key = 0;
  };
  s.edit->OnKeyDown = [&](TObject*, uint16_t& key, unsigned) {
    seen.push_back("edit " + std::to_string(key));
  };
  s.dialog.OnActivate = [&](TObject*) {};
  Driver driver([&] {
    const wd::Window dialog =
        Need(wd::WaitForWindow("Модальная форма", "TkForm", kWaitMs), "the modal form");
    const wd::Window edit = Need(wd::FindChild(dialog, "EDIT", ""), "edit");
    wd::PressKey(edit, vkF1);
    wd::PressKey(edit, vkF1 + 1);
    wd::PressKey(edit, vkEscape);
  });
  EXPECT_EQ(s.dialog.ShowModal(), ModalResult::Cancel);
  EXPECT_EQ(driver.Finish(), "");
  EXPECT_EQ(seen,
            (std::vector<std::string>{"form 112", "form 113", "edit 113", "form 27", "edit 27"}));
}

TEST(Win32Forms, CheckListBoxTogglesOnTheCheckBoxAndWithSpace) {
  ModalSetup s;
  auto* list = new TCheckListBox(&s.dialog);
  list->SetParent(&s.dialog);
  list->SetItemHeight(13);
  list->SetIntegralHeight(true);
  list->SetBounds(10, 35, 180, 45);
  for (const char* item : {"Delphi 7", "C++Builder 6", "Visual C++ 6"}) list->AddItem(item);
  EXPECT_EQ(list->Height(), 3 * 13 + 2 * TListBox::kBorder);
  std::vector<bool> states;
  list->OnClickCheck = [&](TObject*) { states.push_back(list->Checked(1)); };
  s.dialog.SetActiveControl(list);
  Driver driver([&] {
    const wd::Window dialog =
        Need(wd::WaitForWindow("Модальная форма", "TkForm", kWaitMs), "the modal form");
    const wd::Window box = Need(wd::FindChild(dialog, "LISTBOX", ""), "the check list");
    wd::ClickAt(box, 5, 13 + 6);    // the check box of the second item
    wd::ClickAt(box, 100, 13 + 6);  // its text: selects, does not toggle
    wd::PressKey(box, vkSpace);     // toggles the selected item
    wd::PressKey(box, vkEscape);
  });
  EXPECT_EQ(s.dialog.ShowModal(), ModalResult::Cancel);
  EXPECT_EQ(driver.Finish(), "");
  EXPECT_EQ(states, (std::vector<bool>{true, false}));
  EXPECT_EQ(list->ItemIndex(), 1);
}

// Keys that arrive while the program is busy are handled in the order they came: the
// letters typed before an Esc reach the field before the Esc closes the form.
TEST(Win32Forms, KeysQueuedWhileBusyAreHandledInOrder) {
  ModalSetup s;
  std::atomic<bool> busy{false}, queued{false};
  s.edit->OnKeyDown = [&](TObject*, uint16_t& key, unsigned) {
    if (key != 'A') return;
    busy = true;
    // Busy until the driver has queued the other keys (bounded, should the driver fail).
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (!queued && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  };
  Driver driver([&] {
    const wd::Window dialog =
        Need(wd::WaitForWindow("Модальная форма", "TkForm", kWaitMs), "the modal form");
    const wd::Window edit = Need(wd::FindChild(dialog, "EDIT", ""), "edit");
    Check(wd::PressKey(edit, 'A'), "posting A");
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (!busy && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Check(busy, "the form did not take the key A");
    const bool posted = wd::PressKey(edit, 'B') && wd::PressKey(edit, vkEscape);
    queued = true;
    Check(posted, "posting B and Esc");
  });
  EXPECT_EQ(s.dialog.ShowModal(), ModalResult::Cancel);
  EXPECT_EQ(driver.Finish(), "");
  EXPECT_EQ(s.edit->Text(), "ab");
}

// Waits until `condition` holds (polling), false when the time is up.
bool WaitFor(const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Types on the keyboard into `window`, once it is the foreground window.
void Type(wd::Window window, const std::vector<wd::Keystroke>& keys) {
  Check(WaitFor([&] { return wd::ForegroundWindow() == window; }),
        "the window does not come to the foreground, so typing would go elsewhere");
  Check(wd::TypeKeystrokes(keys), "the keystrokes were not sent");
}

std::vector<wd::Keystroke> Text(const std::u16string& text) {
  std::vector<wd::Keystroke> keys;
  for (char16_t c : text) keys.push_back({0, c});
  return keys;
}

const wd::Keystroke kEnter{vkReturn, 0}, kEsc{vkEscape, 0}, kTab{vkTab, 0}, kF4{115, 0},
    kDown{40, 0};

// After a box closes, the form under it gives the focus back to the field that had it, and
// typing on the keyboard goes on there: the keystrokes go to the focused control of the
// foreground window, as a person's do.
TEST(Win32Forms, TheFocusComesBackToItsFieldWhenABoxCloses) {
  ModalSetup s;
  s.ok->ModalResultValue = ModalResult::None;
  s.ok->OnClick = [](TObject*) { MessageDlg("Каталог не найден.", MsgKind::Error, mbOK); };
  Driver driver([&] {
    const wd::Window dialog =
        Need(wd::WaitForWindow("Модальная форма", "TkForm", kWaitMs), "the modal form");
    const wd::Window edit = Need(wd::FindChild(dialog, "EDIT", ""), "edit");
    Check(WaitFor([&] { return wd::FocusOf(dialog) == edit; }), "the field has no focus at first");
    std::vector<wd::Keystroke> keys = Text(u"C:\\");
    keys.push_back(kEnter);  // the default button opens the box
    Type(dialog, keys);
    const wd::Window box = Need(wd::WaitForWindow("Ошибка", "TkForm", kWaitMs), "the box");
    Type(box, {kEnter});
    Check(wd::WaitUntilGone("Ошибка", kWaitMs), "the box stays");
    Check(WaitFor([&] { return wd::FocusOf(dialog) == edit; }),
          "the focus did not come back to the field");
    Type(dialog, Text(u"Игры"));
    Check(WaitFor([&] { return wd::GetText(edit) == "C:\\Игры"; }),
          "typing after the box gives " + wd::GetText(edit));
    Type(dialog, {kEsc});
  });
  EXPECT_EQ(s.dialog.ShowModal(), ModalResult::Cancel);
  EXPECT_EQ(driver.Finish(), "");
  EXPECT_EQ(s.edit->Text(), "C:\\Игры");
}

// While a modal form runs (the progress window of an installation), nothing closes the
// program: the task bar's "Close window" and close requests reach the application's window
// and the main form, which are disabled and ignore them.
TEST(Win32Forms, CloseRequestsUnderAModalFormAreIgnored) {
  Application->Title = "Программа установки";
  ModalSetup s;
  Application->SetMainForm(&s.main);
  int asked = 0;
  s.main.OnCloseQuery = [&](TObject*, bool& canClose) {
    ++asked;
    canClose = true;
  };
  wd::Window app = 0;
  Driver driver([&] {
    const wd::Window dialog =
        Need(wd::WaitForWindow("Модальная форма", "TkForm", kWaitMs), "the modal form");
    const wd::Window main = Need(wd::FindTopWindow("Главная форма", "TkForm"), "the main form");
    app =
        Need(wd::FindTopWindow("Программа установки", "TkApplication"), "the application's window");
    Check(!wd::IsEnabled(app), "the application's window is enabled under the modal form");
    for (wd::Window w : {app, main}) {
      Check(wd::RequestSystemClose(w) && wd::RequestClose(w), "posting the close requests");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Check(wd::FindTopWindow("Модальная форма", "TkForm").has_value(), "the modal form is gone");
    Check(wd::Click(Need(wd::FindChild(dialog, "BUTTON", "OK"), "OK")), "pressing OK");
  });
  EXPECT_EQ(s.dialog.ShowModal(), ModalResult::OK);
  EXPECT_EQ(driver.Finish(), "");
  EXPECT_TRUE(app != 0 && wd::IsEnabled(app)) << "the application's window stays disabled";
  EXPECT_EQ(asked, 0) << "a close request reached the main form";
  EXPECT_TRUE(s.main.Visible());
  EXPECT_FALSE(Application->Terminated());
  Application->SetMainForm(nullptr);
  Application->Title.clear();
}

// A form run modally but hidden (a silent installation's progress window) puts no window on
// the screen, not even the application's task-bar window, while its controls change and
// messages are processed; its activation still runs, and the session's end it blocks is
// refused through a hidden window.
TEST(Win32Forms, AHiddenModalFormShowsNoWindow) {
  Application->Title = "Программа установки";
  TForm form(nullptr);
  form.SetCaption("Ход установки");
  auto* label = new TLabel(&form);
  label->SetParent(&form);
  auto* bar = new TProgressBar(&form);
  bar->SetParent(&form);
  bool activated = false;
  form.OnActivate = [&](TObject*) {
    activated = true;
    for (int step = 0; step <= 100; step += 10) {
      label->SetCaption("Копирование файлов: " + std::to_string(step));
      bar->SetPosition(step);
      ProcessMessages();
      EXPECT_TRUE(wd::OwnWindows().empty()) << "windows on screen:" << WindowList();
    }
    Application->BlockSessionEnd("Идёт установка задачника");
    int refusing = 0;
    for (const wd::Window w : wd::OwnWindowsHiddenToo())
      refusing += wd::QueryEndSession(w) == std::optional<bool>(false);
    EXPECT_GT(refusing, 0) << "no window of the program refuses the session's end";
    Application->AllowSessionEnd();
    EXPECT_TRUE(wd::OwnWindows().empty()) << "windows on screen:" << WindowList();
    form.SetModalResult(ModalResult::OK);
  };
  EXPECT_EQ(form.ShowModalHidden(), ModalResult::OK);
  EXPECT_TRUE(activated);
  EXPECT_TRUE(wd::OwnWindows().empty()) << "windows on screen:" << WindowList();
  Application->Title.clear();
}

// While the session's end is blocked, every window of the program answers no when the
// system asks whether it may log off or shut down; allowed again, they answer yes.
TEST(Win32Application, SessionEndIsRefusedWhileBlocked) {
  Application->Title = "Программа установки";
  ModalSetup s;
  Application->SetMainForm(&s.main);
  auto* allow = new TButton(&s.dialog);
  allow->SetParent(&s.dialog);
  allow->SetCaption("Разрешить");
  allow->SetBounds(10, 85, 100, 25);
  allow->OnClick = [](TObject*) { Application->AllowSessionEnd(); };
  Application->BlockSessionEnd("Идёт установка задачника");
  Driver driver([&] {
    const wd::Window dialog =
        Need(wd::WaitForWindow("Модальная форма", "TkForm", kWaitMs), "the modal form");
    const std::vector<wd::Window> windows = {
        dialog, Need(wd::FindTopWindow("Главная форма", "TkForm"), "the main form"),
        Need(wd::FindTopWindow("Программа установки", "TkApplication"), "the application")};
    for (wd::Window w : windows)
      Check(wd::QueryEndSession(w) == std::optional<bool>(false),
            "a window lets the session end while it is blocked");
    Check(wd::Click(Need(wd::FindChild(dialog, "BUTTON", "Разрешить"), "Разрешить")), "click");
    Check(WaitFor([&] { return wd::QueryEndSession(dialog) == std::optional<bool>(true); }),
          "the session's end stays refused");
    for (wd::Window w : windows)
      Check(wd::QueryEndSession(w) == std::optional<bool>(true),
            "a window refuses the session's end after it was allowed");
    Check(wd::Click(Need(wd::FindChild(dialog, "BUTTON", "OK"), "OK")), "pressing OK");
  });
  EXPECT_EQ(s.dialog.ShowModal(), ModalResult::OK);
  EXPECT_EQ(driver.Finish(), "");
  Application->SetMainForm(nullptr);
  Application->Title.clear();
}

// Read-only fields are drawn in the window colour, as fields that can be used, not grey.
TEST(Win32Controls, ReadOnlyFieldsKeepTheWindowColour) {
  ModalSetup s;
  s.edit->ReadOnly = true;
  s.edit->SetText("C:\\Program Files");
  auto* memo = new TMemo(&s.dialog);
  memo->SetParent(&s.dialog);
  memo->ReadOnly = true;
  memo->SetBounds(10, 35, 280, 45);
  memo->SetLines({"Текст только для чтения."});
  Driver driver([&] {
    const wd::Window dialog =
        Need(wd::WaitForWindow("Модальная форма", "TkForm", kWaitMs), "the modal form");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const uint32_t window = *wd::SystemColour("window");
    for (int index : {0, 1}) {
      const wd::Picture p =
          wd::ClientPicture(Need(wd::FindChild(dialog, "EDIT", "", index), "a field"));
      Check(!p.pixels.empty(), "the screen cannot be read");
      size_t matching = 0;
      for (uint32_t px : p.pixels) matching += px == window;
      Check(matching * 2 > p.pixels.size(),
            "field " + std::to_string(index) + " is not mostly in the window colour");
    }
    wd::RequestClose(dialog);
  });
  EXPECT_EQ(s.dialog.ShowModal(), ModalResult::Cancel);
  EXPECT_EQ(driver.Finish(), "");
}

// Enter and Esc with the drive list of the folder dialog dropped down close only the list
// (Enter taking the highlighted drive); the dialog stays open. With the list closed, Esc
// cancels the dialog.
TEST(Win32Dialogs, EnterAndEscWithTheDriveListDroppedDownCloseOnlyTheList) {
  Driver driver([&] {
    const wd::Window dialog =
        Need(wd::WaitForWindow("Выбор каталога", "TkForm", kWaitMs), "the folder dialog");
    const wd::Window combo = Need(wd::FindChild(dialog, "COMBOBOX", ""), "the drive list");
    const wd::Window edit = Need(wd::FindChild(dialog, "EDIT", ""), "the folder-name field");
    Type(dialog, {kTab, kTab});  // the folder list, then (the file list is disabled) the drives
    Check(WaitFor([&] { return wd::FocusOf(dialog) == combo; }), "the drive list has no focus");
    Type(dialog, {kF4});
    Check(WaitFor([&] { return wd::DroppedDown(combo); }), "F4 does not drop the list down");
    Type(dialog, {kEsc});
    Check(WaitFor([&] { return !wd::DroppedDown(combo); }), "Esc leaves the list dropped down");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Check(wd::FindTopWindow("Выбор каталога", "TkForm").has_value(), "Esc closed the dialog");
    Check(wd::GetText(edit) == "C:\\windows", "Esc changed the folder");
    Type(dialog, {kF4, kDown, kEnter});
    Check(WaitFor([&] { return wd::GetText(edit) == "Z:\\"; }),
          "Enter did not open the highlighted drive: " + wd::GetText(edit));
    Check(!wd::DroppedDown(combo), "Enter leaves the list dropped down");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Check(wd::FindTopWindow("Выбор каталога", "TkForm").has_value(), "Enter closed the dialog");
    Type(dialog, {kEsc});
  });
  const std::optional<std::string> chosen = SelectDirectory("Выбор каталога", "C:\\windows");
  EXPECT_EQ(driver.Finish(), "");
  EXPECT_EQ(chosen, std::nullopt);
}

TEST(Win32Dialogs, FolderSelectionAsksAboutAMissingFolderAndNoKeepsItOpen) {
  const std::string missing = "C:\\toolkit_missing_folder";
  const std::string question = "Указанный каталог не существует. Создать его?";
  Driver driver([&] {
    const wd::Window dialog =
        Need(wd::WaitForWindow("Выбор каталога", "TkForm", kWaitMs), "the folder dialog");
    const wd::Window edit = Need(wd::FindChild(dialog, "EDIT", ""), "folder-name field");
    Check(wd::GetText(edit) == "C:\\windows", "the dialog starts elsewhere: " + wd::GetText(edit));
    Check(wd::SetText(edit, missing), "typing");
    for (const char* answer : {"Нет", "Да"}) {
      Check(wd::Click(Need(wd::FindChild(dialog, "BUTTON", "OK"), "OK")), "pressing OK");
      const wd::Window box =
          Need(wd::WaitForWindow("Подтверждение", "TkForm", kWaitMs), "the confirmation");
      Check(wd::GetText(Need(wd::FindChild(box, "STATIC", ""), "its text")) == question,
            "another question");
      Check(wd::Click(Need(wd::FindChild(box, "BUTTON", answer), answer)), "pressing the answer");
      Check(wd::WaitUntilGone("Подтверждение", kWaitMs), "the confirmation stays");
      if (std::string(answer) == "Нет") {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Check(wd::FindTopWindow("Выбор каталога", "TkForm").has_value(), "Нет closed the dialog");
      }
    }
  });
  const std::optional<std::string> chosen = SelectDirectory("Выбор каталога", "C:\\windows");
  EXPECT_EQ(driver.Finish(), "");
  EXPECT_EQ(chosen, std::optional<std::string>(missing));
  EXPECT_FALSE(platform::DirectoryExists(missing)) << "the dialog creates nothing";
}

}  // namespace
}  // namespace toolkit
