// The main window waiting for the user: leaving it (Esc, the close box and "Выход" ask the
// same question), F1, the automatic start and the folder browser.
#include "engine/mainstu3.h"
#include "platform/platform.h"
#include "tests/front/support.h"

namespace front_test {
namespace {

using engine::Descriptor;
using namespace toolkit;

using MainWindowTest = SetupTest;

const char kLeaveQuestion[] = "Вы хотите выйти из программы,\r\nне выполнив установку задачника?";

TEST_F(MainWindowTest, EscCloseBoxAndExitAskTheSameQuestion) {
  struct Case {
    const char* what;
    std::function<void(front::TInstF1&)> leave;
  } cases[] = {
      {"Esc", [](front::TInstF1& w) { hl::SendKey(w, vkEscape); }},
      {"Esc in the folder field",
       [](front::TInstF1& w) {
         w.Edit1->SetFocus();
         hl::SendKey(w, vkEscape);
       }},
      {"close box", [](front::TInstF1& w) { hl::CloseByUser(w); }},
      {"Выход", [](front::TInstF1& w) { hl::Click(*w.Button5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartOver();
    front::TInstF1& w = Start();
    hl::ExpectBox(MsgKind::Confirmation, kLeaveQuestion, ModalResult::No);
    hl::ExpectBox(MsgKind::Confirmation, kLeaveQuestion, ModalResult::Yes);
    hl::WhenIdle([&] { c.leave(w); });
    hl::WhenIdle([&] {
      // "Нет": the window stays as it was.
      EXPECT_TRUE(w.Visible());
      EXPECT_FALSE(Application->Terminated());
      EXPECT_EQ(w.Edit1->Text(), Descriptor.ProgramFilesDir + "\\LM4");
      Descriptor.SkipList = std::make_unique<std::vector<std::string>>();
      c.leave(w);
    });
    Run();
    ASSERT_EQ(hl::ShownBoxes().size(), 2u);
    EXPECT_EQ(hl::ShownBoxes()[0].buttons, unsigned(mbYes | mbNo));
    // "Да": the window closes, the program ends and the skip list is freed.
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(w.Visible());
    EXPECT_FALSE(Descriptor.SkipList);
    EXPECT_TRUE(handOvers.empty());
  }
}

TEST_F(MainWindowTest, F1OpensTheDescriptionElseTheLicence) {
  struct Case {
    bool readme, license;
    const char* caption;  // of the viewer; nullptr: nothing opens
  } cases[] = {
      {true, true, "Описание задачника [файл readme.txt]"},
      {false, true, "Лицензионное соглашение [файл license.txt]"},
      {true, false, "Описание задачника [файл readme.txt]"},
      {false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption ? c.caption : "nothing");
    StartOver();
    platform::DeleteFile(SetupDir + "\\readme.txt");
    platform::DeleteFile(SetupDir + "\\license.txt");
    if (c.readme) WriteText(SetupDir + "\\readme.txt", "Описание");
    if (c.license) WriteText(SetupDir + "\\license.txt", "Лицензия");
    front::TInstF1& w = Start();
    std::string opened;
    hl::WhenIdle([&] { hl::SendKey(w, vkF1); });
    hl::WhenIdle([&] {
      if (front::InstF2->Visible()) {
        opened = front::InstF2->Caption();
        EXPECT_TRUE(front::InstF2->Modal());
        EXPECT_FALSE(w.Enabled());
        hl::Click(*front::InstF2->Button1);
      }
    });
    hl::WhenIdle([&] {
      EXPECT_TRUE(w.Enabled());
      Application->Terminate();
    });
    Run();
    EXPECT_EQ(opened, c.caption ? c.caption : "");
    EXPECT_TRUE(hl::ShownBoxes().empty());
  }
}

TEST_F(MainWindowTest, AutomaticStartFiresOnceAbout200msAfterShowing) {
  MakeBaseProduct(Dir + "\\LM4");
  WriteSettings("[Main]\r\nAutoRun=1\r\nInstallDir=" + Dir + "\\LM4\r\n");
  Start();
  Run();
  ASSERT_EQ(handOvers.size(), 1u);
  EXPECT_EQ(handOvers[0].time, 200u);
  EXPECT_EQ(handOvers[0].installDir, Dir + "\\LM4");
  EXPECT_FALSE(Main().Timer1->Enabled());
}

TEST_F(MainWindowTest, AutomaticStartWithAFailingFolderReportsOnceThenWaits) {
  WriteSettings("[Main]\r\nAutoRun=1\r\nInstallDir=" + Dir + "\\Missing\r\n");
  front::TInstF1& w = Start();
  hl::ExpectBox(MsgKind::Error,
                engine::ReplacePlaceholder(Descriptor.RequiredFilesNotice,
                                           engine::kInstallDirPlaceholder, Dir + "\\Missing"),
                ModalResult::OK);
  hl::WhenIdle([&] {
    EXPECT_FALSE(w.Timer1->Enabled());
    EXPECT_TRUE(w.Visible() && w.Enabled());
  });
  hl::WhenIdle([] { Application->Terminate(); });
  Run();
  EXPECT_EQ(hl::ShownBoxes().size(), 1u);
  EXPECT_TRUE(handOvers.empty());
}

// A press of "Установка" before the automatic start's tick: the tick must not come later,
// during the run, and start the install action a second time.
TEST_F(MainWindowTest, PressBeforeTheAutomaticStartRunsTheInstallationOnce) {
  MakeBaseProduct(Dir + "\\LM4");
  WriteSettings("[Main]\r\nAutoRun=1\r\nInstallDir=" + Dir + "\\LM4\r\n");
  front::TInstF1& w = Start();
  endAtHandOver = false;  // the progress window stays while the clock moves on
  w.OnActivate = [&](TObject*) {
    w.OnActivate = nullptr;
    hl::Click(*w.Button4);  // at once, on the virtual clock's 0 ms
  };
  hl::WhenIdle([&] {
    EXPECT_TRUE(engine::InstF3->Visible());
    Application->Terminate();
  });
  Run();
  ASSERT_EQ(handOvers.size(), 1u);
  EXPECT_EQ(handOvers[0].time, 0u);
  EXPECT_GE(hl::Now(), 1000u);  // the tick's time passed during the run
  EXPECT_TRUE(hl::ShownBoxes().empty());
}

TEST_F(MainWindowTest, FolderBrowserStartsAtTheFieldsFolderElseProgramFiles) {
  ASSERT_EQ(platform::ForceDirectories(Dir + "\\Chosen"), platform::FsError::None);
  struct Case {
    std::string field;
    std::string start;                  // "" for the Program Files folder
    std::optional<std::string> answer;  // nullopt: cancelled
    std::string result;
  } cases[] = {
      {Dir + "\\Missing", "", Dir + "\\Chosen", Dir + "\\Chosen"},
      {Dir, Dir, std::nullopt, Dir},
      {Dir + "\\Chosen", Dir + "\\Chosen", Dir, Dir},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    StartOver();
    front::TInstF1& w = Start();
    hl::ExpectDialog(hl::BoxType::SelectDirectory, c.answer);
    hl::WhenIdle([&] {
      hl::TypeText(*w.Edit1, c.field);
      hl::Click(*w.Button1);
      EXPECT_EQ(w.Edit1->Text(), c.result);
      Application->Terminate();
    });
    Run();
    ASSERT_EQ(hl::ShownBoxes().size(), 1u);
    EXPECT_EQ(hl::ShownBoxes()[0].caption, "Выбор каталога");
    EXPECT_EQ(hl::ShownBoxes()[0].text, c.start.empty() ? Descriptor.ProgramFilesDir : c.start);
  }
}

}  // namespace
}  // namespace front_test
