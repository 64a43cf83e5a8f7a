// The command line's switches as start-up and the install action take them: the silent
// modes install by themselves without the windows they leave out (the same front end, the
// progress window shown hidden or not), /DIR wins over the settings file and a folder that
// is not a full path is refused as a check, /ALLUSERS takes the common folders.
#include <set>

#include "engine/mainstu3.h"
#include "engine/outcome.h"
#include "engine/texts.h"
#include "platform/platform.h"
#include "tests/front/support.h"

namespace front_test {
namespace {

using engine::Descriptor;
using namespace toolkit;
using Silence = front::StartOptions::Silence;

class StartOptionsTest : public SetupTest {
 protected:
  // The forms that appear on the screen, by name, as a display would see them.
  void WatchForms() {
    hl::SetChangeObserver([this](TControl& control, TChange what) {
      if (what == TChange::Visible && control.Visible() && dynamic_cast<TForm*>(&control))
        shownForms.insert(control.Name);
    });
  }
  std::set<std::string> shownForms;
};

front::StartOptions Options(Silence silence, std::optional<std::string> dir = {},
                            bool allUsers = false) {
  front::StartOptions options;
  options.silence = silence;
  options.installDir = std::move(dir);
  options.allUsers = allUsers;
  return options;
}

// With environments offered (DELPHI7, DELPHI10, LAZARUS1; the folder has DELPHI7 and
// LAZARUS1, [ExcludeDir] names LAZARUS1 and EXTRA), nobody acting: the silent modes start by
// themselves, never show the main or the environment window, and take the environments the
// environment window would have opened with.
TEST_F(StartOptionsTest, SilentModesInstallByThemselvesShowingOnlyWhatTheyKeep) {
  struct Case {
    Silence silence;
    bool progressShown;
  } cases[] = {{Silence::Silent, true}, {Silence::VerySilent, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.progressShown ? "/SILENT" : "/VERYSILENT");
    StartOver();
    shownForms.clear();
    WatchForms();
    MakeBaseProduct(Dir + "\\LM4");
    ASSERT_EQ(platform::ForceDirectories(Dir + "\\LM4\\Delphi7"), platform::FsError::None);
    ASSERT_EQ(platform::ForceDirectories(Dir + "\\LM4\\LAZARUS1"), platform::FsError::None);
    WriteSettings("[Main]\r\nInstallDir=" + Dir +
                  "\\LM4\r\nAutoRun=0\r\n"
                  "[ExcludeDir]\r\n1=Lazarus1\r\n2=Extra\r\n");
    Start(ProductWith([](engine::SetupDescriptor& d) { d.EnvCount = 3; }), Options(c.silence));
    EXPECT_TRUE(Descriptor.AutoRunSetting) << "the switch wins over AutoRun=0";
    EXPECT_TRUE(Descriptor.SilentSetting);
    Run();
    ASSERT_EQ(handOvers.size(), 1u);
    const HandOver& h = handOvers[0];
    EXPECT_EQ(h.installDir, Dir + "\\LM4");
    EXPECT_EQ(h.skipList, (std::vector<std::string>{"DELPHI10", "EXTRA"}));
    EXPECT_TRUE(h.modal);
    EXPECT_EQ(h.shown, c.progressShown);
    EXPECT_FALSE(h.mainShown);
    EXPECT_EQ(shownForms,
              c.progressShown ? std::set<std::string>{"InstF3"} : std::set<std::string>{});
    if (c.progressShown) {
      // No main window to lie under: the progress window stands in the desktop's middle.
      EXPECT_EQ(h.left, (1024 - h.width) / 2);
    }
    EXPECT_EQ(hl::ShownBoxes().size(), 0u);
  }
}

// Without a switch the main window shows and waits, as it always has.
TEST_F(StartOptionsTest, WithoutSwitchesTheMainWindowWaits) {
  WatchForms();
  MakeBaseProduct(Dir + "\\LM4");
  Start(front::ThisProduct(), front::StartOptions{});
  hl::WhenIdle([&] {
    EXPECT_TRUE(Main().Visible());
    Application->Terminate();
  });
  Run();
  EXPECT_TRUE(handOvers.empty());
  EXPECT_EQ(shownForms, std::set<std::string>{"InstF1"});
  EXPECT_FALSE(Descriptor.SilentSetting);
}

// /DIR: %PROGRAMFILESDIR% expanded as in the settings file, winning over its InstallDir; a
// folder that is not a full path with its drive is refused: a run that nobody watches ends
// with the code of a failed check, the main window waits with the folder it proposes.
TEST_F(StartOptionsTest, DirSwitchWinsOverTheSettingsAndMustBeAFullPath) {
  struct Case {
    std::string dir;
    Silence silence;
    std::optional<std::string> field;  // nullopt: refused
  } cases[] = {
      {"%programfilesdir%\\Other", Silence::None, "<pf>\\Other"},
      {"C:\\Задачник\\LM4\\", Silence::None, "C:\\Задачник\\LM4\\"},
      {"\\\\server\\share\\LM4", Silence::None, "\\\\server\\share\\LM4"},
      {"LM4", Silence::None, std::nullopt},
      {"C:LM4", Silence::None, std::nullopt},
      {"C:", Silence::Silent, std::nullopt},
      {"\\LM4", Silence::VerySilent, std::nullopt},
      {"%PROGRAMFILESDIR%", Silence::VerySilent, "<pf>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    StartOver();
    WriteSettings("[Main]\r\nInstallDir=C:\\FromSettings\r\n");
    const std::string refusal = "Каталог \"" + c.dir +
                                "\", указанный в параметре /DIR, задан не полностью: нужен "
                                "полный путь с буквой диска, например "
                                "/DIR=\"C:\\Program Files\\LM4\".";
    if (!c.field) hl::ExpectBox(MsgKind::Error, refusal, ModalResult::OK);
    front::TInstF1& w = Start(front::ThisProduct(), Options(c.silence, c.dir));
    if (c.field) {
      std::string field = *c.field;
      if (field.rfind("<pf>", 0) == 0) field = Descriptor.ProgramFilesDir + field.substr(4);
      EXPECT_EQ(w.Edit1->Text(), field);
      continue;
    }
    if (c.silence == Silence::None) {
      EXPECT_FALSE(Application->Terminated());
      EXPECT_EQ(w.Edit1->Text(), "C:\\FromSettings");
    } else {
      EXPECT_TRUE(Application->Terminated());
      EXPECT_EQ(engine::Outcome, engine::RunOutcome::CheckFailed);
      Run();  // ends at once
      EXPECT_FALSE(w.Visible());
      EXPECT_TRUE(handOvers.empty());
    }
  }
}

// /ALLUSERS: the program group and the desktop shortcut's folders are the common ones.
TEST_F(StartOptionsTest, AllUsersTakesTheCommonFolders) {
  for (const bool allUsers : {false, true}) {
    SCOPED_TRACE(allUsers ? "/ALLUSERS" : "the current user");
    StartOver();
    Start(front::ThisProduct(), Options(Silence::None, {}, allUsers));
    using platform::SpecialFolder;
    const auto programs = platform::GetSpecialFolder(allUsers ? SpecialFolder::CommonPrograms
                                                              : SpecialFolder::Programs);
    const auto desktop = platform::GetSpecialFolder(allUsers ? SpecialFolder::CommonDesktop
                                                             : SpecialFolder::Desktop);
    ASSERT_TRUE(programs && desktop);
    EXPECT_EQ(Descriptor.ProgramsDir, *programs);
    EXPECT_EQ(Descriptor.DesktopDir, *desktop);
    EXPECT_EQ(Descriptor.Links[0].Folder, *programs + "\\ZI did 1O");
  }
}

}  // namespace
}  // namespace front_test
