// Forms as the setup's windows rely on them: modal results, the close query, key preview,
// default and cancel buttons, activation, timers and the end of the application.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/exceptions.h"
#include "toolkit/headless/driver.h"

namespace toolkit {
namespace {

namespace hl = headless;

class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override { hl::Reset(); }
  void TearDown() override {
    EXPECT_TRUE(hl::UnmetExpectations().empty()) << hl::UnmetExpectations().front();
    hl::Reset();
  }
};

// A dialog in the shape of the environment window: OK (default) and Отмена (cancel).
struct OkCancelForm {
  TForm* form = Application->CreateForm<TForm>();
  TButton* ok = new TButton(form);
  TButton* cancel = new TButton(form);
  TEdit* edit = new TEdit(form);
  OkCancelForm() {
    form->Name = "Dialog";
    for (TControl* c :
         {static_cast<TControl*>(edit), static_cast<TControl*>(ok), static_cast<TControl*>(cancel)})
      c->SetParent(form);
    ok->Name = "OK";
    ok->SetDefault(true);
    ok->ModalResultValue = ModalResult::OK;
    cancel->Name = "Cancel";
    cancel->Cancel = true;
    cancel->ModalResultValue = ModalResult::Cancel;
    edit->Name = "Edit";
    form->SetActiveControl(edit);
  }
};

TEST_F(FormsTest, ModalResultComesFromTheButtonOrTheCloseBox) {
  struct Case {
    const char* name;
    std::function<void(OkCancelForm&)> act;
    ModalResult expected;
  };
  const Case cases[] = {
      {"OK button", [](OkCancelForm& f) { hl::Click(*f.ok); }, ModalResult::OK},
      {"cancel button", [](OkCancelForm& f) { hl::Click(*f.cancel); }, ModalResult::Cancel},
      {"Enter in the edit field presses the default button",
       [](OkCancelForm& f) { hl::SendKey(*f.form, vkReturn); }, ModalResult::OK},
      {"Esc presses the cancel button", [](OkCancelForm& f) { hl::SendKey(*f.form, vkEscape); },
       ModalResult::Cancel},
      {"close box", [](OkCancelForm& f) { hl::CloseByUser(*f.form); }, ModalResult::Cancel},
      {"handler sets the result",
       [](OkCancelForm& f) { f.form->SetModalResult(ModalResult::Retry); }, ModalResult::Retry},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OkCancelForm f;
    hl::WhenIdle([&] { c.act(f); });
    EXPECT_EQ(f.form->ShowModal(), c.expected);
    EXPECT_FALSE(f.form->Visible());
    delete f.form;
  }
}

TEST_F(FormsTest, ModalFormDisablesTheOthersUntilItCloses) {
  TForm* main = Application->CreateForm<TForm>();
  main->Show();
  OkCancelForm dialog;
  bool mainEnabledInside = true;
  hl::WhenIdle([&] {
    mainEnabledInside = main->Enabled();
    // A disabled form cannot be used: the driver refuses like a person would have to.
    EXPECT_THROW(hl::CloseByUser(*main), hl::TestFailure);
    hl::Click(*dialog.ok);
  });
  EXPECT_EQ(dialog.form->ShowModal(), ModalResult::OK);
  EXPECT_FALSE(mainEnabledInside);
  EXPECT_TRUE(main->Enabled());
  EXPECT_EQ(Application->ActiveForm(), main);
}

TEST_F(FormsTest, CloseQueryRefusingKeepsTheModalFormOpen) {
  OkCancelForm f;
  int asked = 0;
  f.form->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++asked >= 3; };
  hl::WhenIdle([&] { hl::CloseByUser(*f.form); });
  hl::WhenIdle([&] {
    EXPECT_TRUE(f.form->Visible());
    hl::Click(*f.ok);
  });
  hl::WhenIdle([&] {
    EXPECT_TRUE(f.form->Visible());
    hl::Click(*f.ok);
  });
  EXPECT_EQ(f.form->ShowModal(), ModalResult::OK);
  EXPECT_EQ(asked, 3);
}

TEST_F(FormsTest, CloseQueryGuardsTheMainFormAndClosingItEndsTheApplication) {
  TForm* main = Application->CreateForm<TForm>();
  bool allow = false;
  int closed = 0;
  main->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = allow; };
  main->OnClose = [&](TObject*, TCloseAction&) { ++closed; };
  hl::WhenIdle([&] {
    hl::CloseByUser(*main);
    EXPECT_TRUE(main->Visible());
    EXPECT_FALSE(Application->Terminated());
    allow = true;
    hl::CloseByUser(*main);
  });
  Application->Run();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_FALSE(main->Visible());
  EXPECT_EQ(closed, 1);
}

TEST_F(FormsTest, KeyPreviewLetsTheFormSeeKeysBeforeTheFocusedControl) {
  OkCancelForm f;
  f.form->KeyPreview = true;
  std::vector<std::string> seen;
  f.form->OnKeyDown = [&](TObject* sender, uint16_t& key, unsigned) {
    seen.push_back("form down " + std::to_string(key));
    EXPECT_EQ(sender, f.form);
    if (key == vkF1) key = 0;  // the form handles F1 itself
  };
  f.form->OnKeyPress = [&](TObject*, char32_t& key) {
    seen.push_back("form press " + std::to_string(static_cast<int>(key)));
  };
  f.edit->OnKeyDown = [&](TObject*, uint16_t& key, unsigned) {
    seen.push_back("edit down " + std::to_string(key));
  };
  f.edit->OnKeyPress = [&](TObject*, char32_t& key) {
    seen.push_back("edit press " + std::to_string(static_cast<int>(key)));
  };
  f.form->Show();
  ASSERT_EQ(f.form->ActiveControl(), f.edit);

  hl::SendKey(*f.form, vkF1);
  EXPECT_EQ(seen, (std::vector<std::string>{"form down 112"}));

  // Without a cancel button Esc arrives as the character 27, form first.
  f.cancel->Cancel = false;
  seen.clear();
  hl::SendKey(*f.form, vkEscape);
  EXPECT_EQ(seen, (std::vector<std::string>{"form down 27", "edit down 27", "form press 27",
                                            "edit press 27"}));

  // A form that swallows the character keeps it from the edit field.
  f.form->OnKeyPress = [&](TObject*, char32_t& key) { key = 0; };
  hl::SendKey(*f.form, 'A');
  EXPECT_EQ(f.edit->Text(), "");
  f.form->OnKeyPress = nullptr;
  hl::SendKey(*f.form, 'A');
  EXPECT_EQ(f.edit->Text(), "a");
}

TEST_F(FormsTest, EscClosesAFormThroughItsKeyPressHandler) {
  // The main window and the text viewer: no cancel button, Esc handled in OnKeyPress.
  OkCancelForm f;
  f.cancel->Cancel = false;
  f.form->KeyPreview = true;
  f.form->OnKeyPress = [&](TObject*, char32_t& key) {
    if (key == 27) f.form->Close();
  };
  hl::WhenIdle([&] { hl::SendKey(*f.form, vkEscape); });
  EXPECT_EQ(f.form->ShowModal(), ModalResult::Cancel);
}

// A box or a modal form over a form leaves the form's focused control as it was: once it
// closes, keys go on into the field that had them.
TEST_F(FormsTest, TheFocusedFieldKeepsTheFocusWhileABoxOrFormIsShownOverIt) {
  TForm* main = Application->CreateForm<TForm>();
  auto* field = new TEdit(main);
  field->SetParent(main);
  auto* install = new TButton(main);
  install->SetParent(main);
  install->SetDefault(true);
  install->OnClick = [](TObject*) {
    MessageDlg("В каталоге \"C:\\\" базовый вариант задачника не найден.", MsgKind::Error, mbOK);
  };
  OkCancelForm viewer;
  main->SetActiveControl(field);
  hl::ExpectBox(MsgKind::Error, "В каталоге \"C:\\\" базовый вариант задачника не найден.",
                ModalResult::OK);
  hl::WhenIdle([&] {
    for (uint16_t key : {uint16_t{'C'}, uint16_t{vkReturn}}) hl::SendKey(*main, key, ssShift);
    EXPECT_EQ(main->ActiveControl(), field) << "after the box";
    hl::WhenIdle([&] { hl::Click(*viewer.ok); });
    viewer.form->ShowModal();
    EXPECT_EQ(main->ActiveControl(), field) << "after the modal form";
    EXPECT_EQ(Application->ActiveForm(), main);
    hl::SendKey(*main, 'D', ssShift);
    Application->Terminate();
  });
  Application->Run();
  EXPECT_EQ(field->Text(), "CD");
}

// Log-off and shutdown are refused with the reason given, until they are allowed again.
TEST_F(FormsTest, TheSessionsEndIsBlockedWithItsReasonUntilAllowed) {
  EXPECT_EQ(hl::SessionEndBlockReason(), std::nullopt);
  Application->BlockSessionEnd("Идёт установка задачника ZI did 1O");
  EXPECT_EQ(hl::SessionEndBlockReason(),
            std::optional<std::string>("Идёт установка задачника ZI did 1O"));
  Application->AllowSessionEnd();
  EXPECT_EQ(hl::SessionEndBlockReason(), std::nullopt);
  Application->BlockSessionEnd("Идёт установка");
  hl::Reset();
  EXPECT_EQ(hl::SessionEndBlockReason(), std::nullopt) << "a fresh program may end";
}

TEST_F(FormsTest, TerminateEndsNestedModalLoopsWithCancel) {
  TForm* main = Application->CreateForm<TForm>();
  OkCancelForm outer, inner;
  ModalResult innerResult = ModalResult::None;
  // The inner form's activation does all the work and then ends the program, as the
  // setup's progress window does.
  inner.form->OnActivate = [&](TObject*) { Application->Terminate(); };
  hl::WhenIdle([&] { innerResult = inner.form->ShowModal(); });
  hl::WhenIdle([&] { ADD_FAILURE() << "the outer loop went on after Terminate"; });
  main->Show();
  EXPECT_EQ(outer.form->ShowModal(), ModalResult::Cancel);
  EXPECT_EQ(innerResult, ModalResult::Cancel);
  EXPECT_FALSE(inner.form->Visible());
  EXPECT_FALSE(outer.form->Visible());
  Application->Run();  // returns at once: the application is ending
}

TEST_F(FormsTest, ActivationIsRaisedOncePerModalShowingNotAfterBoxes) {
  OkCancelForm f;
  int activations = 0;
  f.form->OnActivate = [&](TObject*) {
    ++activations;
    MessageDlg("Ошибка при чтении данных.", MsgKind::Error, mbOK);
    MessageDlg("Продолжить?", MsgKind::Warning, mbRetry | mbNext);
    f.form->SetModalResult(ModalResult::OK);
  };
  hl::ExpectBox(MsgKind::Error, "Ошибка при чтении данных.", ModalResult::OK);
  hl::ExpectBox(MsgKind::Warning, "Продолжить?", ModalResult::Next);
  EXPECT_EQ(f.form->ShowModal(), ModalResult::OK);
  EXPECT_EQ(activations, 1);
}

TEST_F(FormsTest, RunDoesNotShowAMainFormThatEndedDuringCreation) {
  // The missing-volume path: error box, minimised main form, termination, no window.
  TForm* main = Application->CreateForm<TForm>();
  main->SetWindowState(TWindowState::Minimized);
  Application->Terminate();
  int shown = 0;
  main->OnShow = [&](TObject*) { ++shown; };
  Application->Run();
  EXPECT_EQ(shown, 0);
  EXPECT_FALSE(main->Visible());
}

// A program that works without its window: Run leaves the main form hidden, its timers
// still fire, and a form shown modally but hidden goes through the events of a modal
// showing (show, activation, the loop until its result, the others disabled meanwhile)
// without ever being visible.
TEST_F(FormsTest, WithoutItsWindowsAProgramRunsTheSameEvents) {
  TForm* main = Application->CreateForm<TForm>();
  OkCancelForm f;
  TForm* other = Application->CreateForm<TForm>();
  other->Show();
  Application->ShowMainForm = false;
  std::vector<std::string> events;
  main->OnShow = [&](TObject*) { events.push_back("main shown"); };
  f.form->OnShow = [&](TObject*) { events.push_back("show"); };
  f.form->OnHide = [&](TObject*) { events.push_back("hide"); };
  f.form->OnActivate = [&](TObject*) {
    events.push_back("activate");
    EXPECT_FALSE(f.form->Visible());
    EXPECT_TRUE(f.form->Modal());
    EXPECT_EQ(Application->ActiveForm(), f.form);
    EXPECT_FALSE(other->Enabled());
    EXPECT_THROW(hl::Click(*f.ok), hl::TestFailure) << "a hidden form's button is not there";
  };
  auto* timer = new TTimer(main);
  timer->SetInterval(200);
  timer->OnTimer = [&](TObject*) {
    timer->SetEnabled(false);
    events.push_back("tick");
    hl::WhenIdle([&] { f.form->SetModalResult(ModalResult::OK); });
    EXPECT_EQ(f.form->ShowModalHidden(), ModalResult::OK);
    events.push_back("modal ended");
    Application->Terminate();
  };
  Application->Run();
  EXPECT_EQ(events, (std::vector<std::string>{"tick", "show", "activate", "hide", "modal ended"}));
  EXPECT_FALSE(main->Visible());
  EXPECT_FALSE(f.form->Visible());
  EXPECT_FALSE(f.form->Modal());
  EXPECT_TRUE(other->Enabled());
  EXPECT_EQ(Application->ActiveForm(), other);
}

TEST_F(FormsTest, TimerSwitchedOffInItsOwnTickFiresOnce) {
  TForm* main = Application->CreateForm<TForm>();
  auto* timer = new TTimer(main);
  timer->SetEnabled(false);
  timer->SetInterval(200);
  int ticks = 0;
  uint64_t tickedAt = 0;
  timer->OnTimer = [&](TObject* sender) {
    EXPECT_EQ(sender, timer);
    timer->SetEnabled(false);
    ++ticks;
    tickedAt = hl::Now();
  };
  main->OnShow = [&](TObject*) { timer->SetEnabled(true); };
  main->Show();
  hl::AdvanceTime(199);
  EXPECT_EQ(ticks, 0);
  hl::AdvanceTime(10'000);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(tickedAt, 200u);
  EXPECT_FALSE(hl::FireNextTimer());
}

TEST_F(FormsTest, RepeatingTimerAndTheMessageLoopClock) {
  TForm* main = Application->CreateForm<TForm>();
  auto* timer = new TTimer(main);
  timer->SetInterval(100);
  int ticks = 0;
  timer->OnTimer = [&](TObject*) {
    if (++ticks == 3) Application->Terminate();
  };
  Application->Run();  // the loop moves the clock from tick to tick
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(hl::Now(), 300u);
}

TEST_F(FormsTest, AnIdleLoopWithNothingScriptedFailsInsteadOfHanging) {
  TForm* main = Application->CreateForm<TForm>();
  main->Name = "InstF1";
  try {
    Application->Run();
    FAIL() << "Run returned";
  } catch (const hl::TestFailure& e) {
    EXPECT_NE(std::string(e.what()).find("InstF1"), std::string::npos) << e.what();
  }
}

TEST_F(FormsTest, ErrorsInEventHandlersReachTheApplicationsErrorHandler) {
  TForm* main = Application->CreateForm<TForm>();
  Application->Title = "ZIdid1O Install";
  auto* button = new TButton(main);
  button->SetParent(main);
  button->OnClick = [](TObject*) { throw EInOutError("I/O error 5"); };
  main->Show();
  hl::ExpectBox("ZIdid1O Install", "I/O error 5", ModalResult::OK);
  hl::WhenIdle([&] { hl::Click(*button); });
  hl::WhenIdle([] { Application->Terminate(); });
  // The idle action runs inside the loop, which hands the error to the default handler.
  Application->Run();
}

// The shape of the setup's whole run, driven without a display: the main window starts
// the install action from a one-shot timer, the check fails with an error box, the user
// fixes the folder and presses the install button, the progress window does its work in
// its activation handler and ends the application.
TEST_F(FormsTest, MainWindowRunFromTimerToTermination) {
  TForm* main = Application->CreateForm<TForm>();
  main->Name = "InstF1";
  auto* folder = new TEdit(main);
  folder->Name = "Edit1";
  folder->SetParent(main);
  auto* install = new TButton(main);
  install->Name = "Button4";
  install->SetParent(main);
  install->SetDefault(true);
  auto* timer = new TTimer(main);
  timer->SetEnabled(false);
  timer->SetInterval(200);
  TForm* progress = Application->CreateForm<TForm>();
  progress->Name = "InstF3";
  progress->OnCloseQuery = [](TObject*, bool& canClose) { canClose = false; };
  int runs = 0;
  progress->OnActivate = [&](TObject*) {
    ++runs;
    EXPECT_FALSE(main->Enabled());
    ProcessMessages();
    MessageDlg("Установка завершена.", MsgKind::Information, mbOK);
    Application->Terminate();
  };
  auto installAction = [&] {
    if (folder->Text().empty()) {
      MessageDlg("Каталог не задан.", MsgKind::Error, mbOK);
      return;
    }
    EXPECT_EQ(progress->ShowModal(), ModalResult::Cancel);
  };
  install->OnClick = [&](TObject*) { installAction(); };
  timer->OnTimer = [&](TObject*) {
    timer->SetEnabled(false);
    installAction();
  };
  main->OnShow = [&](TObject*) { timer->SetEnabled(true); };

  hl::ExpectBox(MsgKind::Error, "Каталог не задан.", ModalResult::OK);
  hl::ExpectBox(MsgKind::Information, "Установка завершена.", ModalResult::OK);
  hl::WhenIdle([&] {
    EXPECT_EQ(hl::ShownBoxes().size(), 1u) << "the timer's install action came first";
    EXPECT_EQ(hl::Now(), 1200u);
    hl::TypeText(hl::Get<TEdit>(*main, "Edit1"), "C:\\LM4");
    hl::SendKey(*hl::FindForm("InstF1"), vkReturn);  // Enter presses the default button
  });
  Application->Run();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(Application->Terminated());
  EXPECT_FALSE(progress->Visible());
}

TEST_F(FormsTest, OwnerDestroysItsComponentsAndEarlyDestructionUnregisters) {
  auto* form = new TForm(nullptr);
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  auto* button = new TButton(form);
  button->SetParent(panel);
  auto* label = new TLabel(form);
  label->SetParent(form);
  delete label;  // gone from the owner and the parent before the form goes
  EXPECT_EQ(form->Components().size(), 2u);
  EXPECT_EQ(form->Controls().size(), 1u);
  form->SetActiveControl(button);
  delete form;  // destroys panel and button; must not touch freed memory (sanitizer build)
}

}  // namespace
}  // namespace toolkit
