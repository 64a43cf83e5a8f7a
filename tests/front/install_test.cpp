// The install action: each check with its message, the folder made absolute, the folder
// created and write-tested, the skip list, the environment choice, and the progress window
// placed under the main window and shown modally.
#include "engine/mainstu3.h"
#include "platform/platform.h"
#include "platform/winpath.h"
#include "tests/front/support.h"

namespace front_test {
namespace {

using engine::Descriptor;
using namespace toolkit;

using InstallTest = SetupTest;

// The shared ending of the messages that refuse a folder which cannot be created or written.
const char kChooseAnother[] = ".\r\nВыберите другой каталог для установки задачника.";

// The folder appears as the action normalises it: a trailing backslash is dropped, and a blank
// field shows as empty quotes.
std::string BaseProductMissing(const std::string& folder) {
  return "Для успешной установки задачника ZI did 1O необходимо, чтобы в указанном каталоге "
         "уже был установлен базовый вариант задачника Lumeda версии не ниже 4.9.\r\n"
         "В каталоге \"" +
         folder + "\" базовый вариант задачника не найден.";
}

// With no required files the base-product check passes on any folder, so the later checks are
// reached: creation, device names, length and the write test.
front::Product WithoutRequiredFiles() {
  return ProductWith([](engine::SetupDescriptor& d) { d.RequiredFileCount = 0; });
}

// Prepares one obstacle per check: a plain file that blocks creation, a base product missing
// LM4Res.exe, and a folder whose leftover test file is read-only so the write test fails. tooLong
// is Dir, a backslash and 248 - Dir.size() - 1 x's, 248 characters in all; with a Dir of 40
// characters that is 40 + 1 + 207.
TEST_F(InstallTest, EachCheckRefusesWithItsMessageAndTheWindowWaits) {
  const std::string file = Dir + "\\file.txt";
  WriteBytes(file, "");
  MakeBaseProduct(Dir + "\\Partial");
  platform::DeleteFile(Dir + "\\Partial\\LM4Res.exe");
  ASSERT_EQ(platform::ForceDirectories(Dir + "\\Locked"), platform::FsError::None);
  WriteBytes(Dir + "\\Locked\\$$tfile$.tmp", "");
  ASSERT_EQ(platform::SetAttributes(Dir + "\\Locked\\$$tfile$.tmp", platform::kAttrReadOnly),
            platform::FsError::None);
  // Windows makes folders of up to 247 characters; a longer one cannot hold the product.
  const std::string tooLong = Dir + "\\" + std::string(248 - Dir.size() - 1, 'x');

  struct Case {
    const char* what;
    front::Product product;
    std::string field;
    MsgKind kind;
    std::string text;
  } cases[] = {
      {"no base product", front::ThisProduct(), Dir + "\\LM4", MsgKind::Error,
       BaseProductMissing(Dir + "\\LM4")},
      {"one file of the base product missing", front::ThisProduct(), Dir + "\\Partial\\",
       MsgKind::Error, BaseProductMissing(Dir + "\\Partial")},
      {"empty field", front::ThisProduct(), "   ", MsgKind::Error, BaseProductMissing("")},
      {"previous version present",
       ProductWith([&](engine::SetupDescriptor& d) { d.PrevVersionDir = Dir; }), Dir + "\\LM4",
       MsgKind::Warning,
       "Перед установкой данной версии задачника ZI did 1O необходимо удалить ранее "
       "установленную версию (команда \"Пуск | Программы | Lumeda 4 | Удаление Lumeda 4\").\r\n"},
      {"a file in the way", WithoutRequiredFiles(), file + "\\sub", MsgKind::Error,
       "Невозможно создать каталог \"" + file + "\\sub\"" + kChooseAnother},
      {"the folder is a file", WithoutRequiredFiles(), file, MsgKind::Error,
       "Невозможно создать каталог \"" + file + "\"" + kChooseAnother},
      {"a drive that is not there", WithoutRequiredFiles(), "Q:\\LM4", MsgKind::Error,
       "Невозможно создать каталог \"Q:\\LM4\"" + std::string(kChooseAnother)},
      {"a device name", WithoutRequiredFiles(), " " + Dir + "\\CON ", MsgKind::Error,
       "Невозможно создать каталог \"" + Dir + "\\CON\"" + kChooseAnother},
      {"a device name inside", WithoutRequiredFiles(), Dir + "\\lpt1.txt\\LM4", MsgKind::Error,
       "Невозможно создать каталог \"" + Dir + "\\lpt1.txt\\LM4\"" + kChooseAnother},
      {"too long", WithoutRequiredFiles(), tooLong, MsgKind::Error,
       "Путь к каталогу \"" + tooLong +
           "\" слишком длинный: имена устанавливаемых файлов превысят 259 символов.\r\n"
           "Выберите другой каталог для установки задачника."},
      {"not writable", WithoutRequiredFiles(), Dir + "\\Locked", MsgKind::Error,
       "Каталог \"" + Dir + "\\Locked\" закрыт на запись" + kChooseAnother},
  };
  // Each case starts from a fresh main window. Both the Install call and the later Button4 press
  // run the action, so the same box is expected twice.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartOver();
    front::TInstF1& w = Start(c.product);
    // Twice: a new press repeats the action from the start, with the stored texts unchanged.
    hl::ExpectBox(c.kind, c.text, ModalResult::OK);
    hl::ExpectBox(c.kind, c.text, ModalResult::OK);
    hl::WhenIdle([&] { Install(c.field); });
    hl::WhenIdle([&] { hl::Click(*w.Button4); });
    hl::WhenIdle([&] {
      EXPECT_TRUE(w.Visible() && w.Enabled());
      Application->Terminate();
    });
    Run();
    // Every refusal box offers only OK. The action stops before any hand-over and before the skip
    // list is made, and the stored notice still holds its %InstallDir% placeholder.
    for (const hl::BoxInfo& box : hl::ShownBoxes()) EXPECT_EQ(box.buttons, unsigned(mbOK));
    EXPECT_TRUE(handOvers.empty());
    EXPECT_FALSE(Descriptor.SkipList);
    EXPECT_NE(Descriptor.RequiredFilesNotice.find("\"%InstallDir%\""), std::string::npos);
  }
  // The refused write test must not have deleted the read-only file, and the length check refuses
  // before any folder is created.
  EXPECT_TRUE(platform::FileExists(Dir + "\\Locked\\$$tfile$.tmp"));  // nothing lost
  EXPECT_FALSE(platform::DirectoryExists(tooLong));
}

// Cases show that surrounding blanks, trailing separators and trailing dots or spaces on each name
// are dropped. Forward slashes become backslashes, ".." is resolved, relative text is joined to
// the current folder, and a bare drive stays "C:". A device name anywhere in the path gives
// nullopt.
TEST_F(InstallTest, FolderTextIsMadeAbsolute) {
  const std::string current = platform::CurrentDirectory();
  struct Case {
    std::string text;
    std::optional<std::string> folder;
  } cases[] = {
      {"C:\\LM4", "C:\\LM4"},
      {"  C:\\LM4 \t", "C:\\LM4"},
      {"C:\\LM4\\", "C:\\LM4"},
      {"C:\\LM4\\\\", "C:\\LM4"},
      {"C:/Program Files/LM4/", "C:\\Program Files\\LM4"},
      {"C:\\Program Files\\Other\\..\\LM4", "C:\\Program Files\\LM4"},
      {"C:\\Задачник.\\LM4. ", "C:\\Задачник\\LM4"},
      {"C:", "C:"},
      {"C:\\", "C:"},
      {"", ""},
      {"   ", ""},
      {"LM4", winpath::Join(current, "LM4")},
      {"..\\LM4", winpath::Join(winpath::FolderOf(current), "LM4")},
      {"C:\\LM4\\CON", std::nullopt},
      {"C:\\NUL\\LM4", std::nullopt},
      {"C:\\LM4\\com1.txt", std::nullopt},
      // The length is the run's to judge (the paths it will make), not the text's.
      {"C:\\" + std::string(300, 'x'), "C:\\" + std::string(300, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    EXPECT_EQ(front::InstallFolderFromText(c.text), c.folder);
  }
}

// "Other\..\" is resolved before creation, so only New\Deep\LM4 is made and New\Other never
// exists.
TEST_F(InstallTest, MissingFolderIsCreatedWriteTestedAndHandedOver) {
  const std::string folder = Dir + "\\New\\Deep\\LM4";
  front::TInstF1& w = Start(WithoutRequiredFiles());
  hl::WhenIdle([&] { Install("  " + Dir + "\\New\\Other\\..\\Deep\\LM4\\ "); });
  Run();
  ASSERT_EQ(handOvers.size(), 1u);
  const HandOver& h = handOvers[0];
  EXPECT_EQ(h.installDir, folder);
  EXPECT_TRUE(platform::DirectoryExists(folder));
  EXPECT_FALSE(platform::DirectoryExists(Dir + "\\New\\Other"));
  EXPECT_EQ(platform::ListDirectory(folder)->size(), 0u);  // the write test left nothing
  // The progress window lies directly below the main window, as wide, shown modally.
  EXPECT_EQ(h.left, w.Left());
  EXPECT_EQ(h.top, w.Top() + w.Height());
  EXPECT_EQ(h.width, w.Width());
  // The bar keeps a 5-pixel margin on each side: a 400-wide window gives a 390-wide bar.
  EXPECT_EQ(h.barLeft, 5);
  EXPECT_EQ(h.barWidth, w.Width() - 10);
  EXPECT_EQ(h.status, "Установка ZI did 1O: чтение данных...");
  EXPECT_TRUE(h.modal);
  EXPECT_FALSE(h.mainEnabled);
  // Nothing was excluded, so the handed-over skip list is empty, yet the descriptor still holds a
  // list.
  EXPECT_TRUE(h.skipList.empty());
  ASSERT_TRUE(Descriptor.SkipList);
}

// A leftover test file with content must not stop the write test. It is replaced and then removed,
// while the base product's files stay.
TEST_F(InstallTest, LeftoverWriteTestFileIsReplacedAndRemoved) {
  MakeBaseProduct(Dir + "\\LM4");
  WriteBytes(Dir + "\\LM4\\$$tfile$.tmp", "left from an earlier run");
  Start();
  hl::WhenIdle([&] { Install(Dir + "\\LM4"); });
  Run();
  ASSERT_EQ(handOvers.size(), 1u);
  EXPECT_FALSE(platform::FileExists(Dir + "\\LM4\\$$tfile$.tmp"));
  EXPECT_TRUE(platform::FileExists(Dir + "\\LM4\\results.dat"));
}

// The list set before the press is replaced, not extended. Upper-casing covers Cyrillic letters, ё
// included, and [ExcludeDir]'s order is kept. With this product's values no environment window and
// no box appear.
TEST_F(InstallTest, SkipListHoldsTheExcludedFoldersUpperCased) {
  MakeBaseProduct(Dir + "\\LM4");
  WriteSettings("[ExcludeDir]\r\n1=delphi7\r\n2=Каталог ё\r\n3=VC6\r\n");
  Start();
  Descriptor.SkipList = std::make_unique<std::vector<std::string>>(1, "OLD");
  hl::WhenIdle([&] { Install(Dir + "\\LM4"); });
  Run();
  ASSERT_EQ(handOvers.size(), 1u);
  EXPECT_EQ(handOvers[0].skipList, (std::vector<std::string>{"DELPHI7", "КАТАЛОГ Ё", "VC6"}));
  EXPECT_FALSE(front::InstF4->Visible());
  EXPECT_EQ(hl::ShownBoxes().size(), 0u);
}

// With environments offered: DELPHI7, DELPHI10 and LAZARUS1; the base product's folder has
// DELPHI7 and LAZARUS1; [ExcludeDir] names LAZARUS1 and a folder that is no environment.
class EnvironmentTest : public SetupTest {
 protected:
  // The mixed-case "Delphi7" folder shows that detection ignores case. EnvCount is set before
  // `change`, so a case can still alter it. `moreSettings` lands in [Main], and `change` is
  // captured by value because the product keeps the lambda after Prepare returns.
  void Prepare(std::function<void(engine::SetupDescriptor&)> change = {},
               const std::string& moreSettings = "") {
    MakeBaseProduct(Dir + "\\LM4");
    ASSERT_EQ(platform::ForceDirectories(Dir + "\\LM4\\Delphi7"), platform::FsError::None);
    ASSERT_EQ(platform::ForceDirectories(Dir + "\\LM4\\LAZARUS1"), platform::FsError::None);
    WriteSettings("[Main]\r\nInstallDir=" + Dir + "\\LM4\r\n" + moreSettings +
                  "[ExcludeDir]\r\n1=Lazarus1\r\n2=Extra\r\n");
    Start(ProductWith([change](engine::SetupDescriptor& d) {
      d.EnvCount = 3;
      if (change) change(d);
    }));
  }
  TCheckListBox& List() { return *front::InstF4->CheckListBox1; }
  // The tick of each list item, in list order.
  std::vector<bool> Ticks() {
    std::vector<bool> ticks;
    for (int i = 0; i < List().Count(); ++i) ticks.push_back(List().Checked(i));
    return ticks;
  }
  bool OkEnabled() { return front::InstF4->Button1->Enabled(); }
};

// At start-up [ExcludeDir] decides, so LAZARUS1 is unticked; pressing the button detects again
// from the folders. After DELPHI7 is unticked, DELPHI7 and DELPHI10 are skipped. EXTRA follows as
// an excluded folder that is no environment, while LAZARUS1, now ticked, is kept despite
// [ExcludeDir].
TEST_F(EnvironmentTest, DetectionTicksTheFoldersThereAndTheChoiceMakesTheSkipList) {
  Prepare();
  EXPECT_EQ(Ticks(), (std::vector<bool>{true, true, false}));  // start-up: LAZARUS1 excluded
  hl::WhenIdle([&] { hl::Click(*Main().Button4); });
  hl::WhenIdle([&] {
    ASSERT_TRUE(front::InstF4->Visible());
    EXPECT_TRUE(front::InstF4->Modal());
    EXPECT_TRUE(List().Focused());
    EXPECT_EQ(Ticks(), (std::vector<bool>{true, false, true}));  // the folders decide
    EXPECT_TRUE(OkEnabled());
    hl::ToggleCheck(List(), 0);
    hl::Click(*front::InstF4->Button1);
  });
  Run();
  ASSERT_EQ(handOvers.size(), 1u);
  // Unticked environments in list order, then the excluded folder that is no environment.
  EXPECT_EQ(handOvers[0].skipList, (std::vector<std::string>{"DELPHI7", "DELPHI10", "EXTRA"}));
}

// From {T,F,T}, toggling 0 leaves {F,F,T} and toggling 2 leaves nothing ticked, which disables OK.
// Toggling 1 twice enables and then disables it again. Each way of cancelling keeps the user's
// ticks and shows no box.
TEST_F(EnvironmentTest, CancelEndsTheActionSilentlyAndTheNextPressDetectsAgain) {
  struct Case {
    const char* what;
    std::function<void()> cancel;
  } cases[] = {
      {"Отмена", [] { hl::Click(*front::InstF4->Button2); }},
      {"Esc", [] { hl::SendKey(*front::InstF4, vkEscape); }},
      {"close box", [] { hl::CloseByUser(*front::InstF4); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartOver();
    Prepare();
    hl::WhenIdle([&] { hl::Click(*Main().Button4); });
    hl::WhenIdle([&] {
      // Nothing ticked: OK cannot be pressed; ticking one enables it again.
      hl::ToggleCheck(List(), 0);
      EXPECT_TRUE(OkEnabled());
      hl::ToggleCheck(List(), 2);
      EXPECT_FALSE(OkEnabled());
      hl::ToggleCheck(List(), 1);
      EXPECT_TRUE(OkEnabled());
      hl::ToggleCheck(List(), 1);
      EXPECT_FALSE(OkEnabled());
      c.cancel();
    });
    hl::WhenIdle([&] {
      EXPECT_FALSE(front::InstF4->Visible());
      EXPECT_TRUE(Main().Enabled());
      EXPECT_EQ(Ticks(), (std::vector<bool>{false, false, false}));  // as the user left them
      hl::Click(*Main().Button4);
    });
    // Detection restores {T,F,T}, but OK stays disabled until a toggle. A double toggle of item 1
    // leaves the ticks as they were yet enables OK, and Enter then confirms.
    hl::WhenIdle([&] {
      EXPECT_EQ(Ticks(), (std::vector<bool>{true, false, true}));
      // The OK button follows the user's toggles only, not the showing.
      EXPECT_FALSE(OkEnabled());
      hl::ToggleCheck(List(), 1);
      hl::ToggleCheck(List(), 1);
      EXPECT_TRUE(OkEnabled());
      hl::SendKey(*front::InstF4, vkReturn);
    });
    Run();
    EXPECT_TRUE(hl::ShownBoxes().empty());
    ASSERT_EQ(handOvers.size(), 1u);
    EXPECT_EQ(handOvers[0].skipList, (std::vector<std::string>{"DELPHI10", "EXTRA"}));
  }
}

// With the list locked, unticking every environment still leaves OK enabled, so all three are
// skipped along with EXTRA.
TEST_F(EnvironmentTest, LockedListKeepsOkEnabled) {
  Prepare([](engine::SetupDescriptor& d) { d.EnvListLocked = true; });
  hl::WhenIdle([&] { hl::Click(*Main().Button4); });
  hl::WhenIdle([&] {
    hl::ToggleCheck(List(), 0);
    hl::ToggleCheck(List(), 2);
    EXPECT_TRUE(OkEnabled());
    hl::Click(*front::InstF4->Button1);
  });
  Run();
  ASSERT_EQ(handOvers.size(), 1u);
  EXPECT_EQ(handOvers[0].skipList,
            (std::vector<std::string>{"DELPHI7", "DELPHI10", "LAZARUS1", "EXTRA"}));
}

// SelectDialog=0 keeps the window hidden. With auto-detection the folders decide, so DELPHI10 is
// skipped. Without it the [ExcludeDir] marks decide, so LAZARUS1 is skipped. EXTRA is skipped in
// both cases.
TEST_F(EnvironmentTest, WithoutTheWindowTheMarksDecide) {
  struct Case {
    const char* what;
    bool autoDetect;
    std::vector<std::string> skipList;
  } cases[] = {
      {"detected", true, {"DELPHI10", "EXTRA"}},
      {"from [ExcludeDir]", false, {"LAZARUS1", "EXTRA"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartOver();
    Prepare([&](engine::SetupDescriptor& d) { d.EnvAutoDetect = c.autoDetect; },
            "SelectDialog=0\r\n");
    hl::WhenIdle([&] { hl::Click(*Main().Button4); });
    Run();
    ASSERT_EQ(handOvers.size(), 1u);
    EXPECT_EQ(handOvers[0].skipList, c.skipList);
  }
}

// endAtHandOver is false so that the engine's window stays up after the hand-over. A click on the
// disabled main window's button is expected to fail the step.
TEST_F(InstallTest, HandOverShowsTheProgressWindowModally) {
  MakeBaseProduct(Dir + "\\LM4");
  front::TInstF1& w = Start();
  endAtHandOver = false;
  hl::WhenIdle([&] { Install(Dir + "\\LM4"); });
  hl::WhenIdle([&] {
    // The installation engine's window is up; the main window waits, disabled, above it.
    EXPECT_TRUE(engine::InstF3->Visible());
    EXPECT_TRUE(engine::InstF3->Modal());
    EXPECT_EQ(Application->ActiveForm(), engine::InstF3);
    EXPECT_TRUE(w.Visible());
    EXPECT_FALSE(w.Enabled());
    EXPECT_THROW(hl::Click(*w.Button4), hl::TestFailure);
    Application->Terminate();
  });
  Run();
  EXPECT_EQ(handOvers.size(), 1u);
}

}  // namespace
}  // namespace front_test
