// Start-up and the text viewer against what only the POSIX sandbox can arrange: the
// registry's Program Files value and the drives (the fall-backs of the Program Files
// folder, a setup program at a drive root) and a text file held open by another program.
#include "platform/posix/sandbox.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/platform.h"
#include "tests/front/support.h"

namespace front_test {
namespace {

using engine::Descriptor;
using namespace toolkit;

namespace fs = std::filesystem;

// Fixture that keeps the sandbox registry file and gives drive D: its own temporary host folder,
// both put back by TearDown.
class SandboxTest : public SetupTest {
 protected:
  // The registry file's whole text is kept for TearDown; the process id in the drive folder's name
  // keeps two test programs running at once apart.
  void SetUp() override {
    SetupTest::SetUp();
    std::ifstream in(platform::posix::RegistryFile());
    std::stringstream text;
    text << in.rdbuf();
    registry_ = text.str();
    programFiles_ = platform::WindowsToHostPath("C:\\Program Files");
    drive_ = fs::temp_directory_path() / ("front-tests-drive-" + std::to_string(getpid()));
    fs::create_directories(drive_);
  }
  // Restores the saved registry, recreates C:'s Program Files that a case may have removed, maps
  // D: to an empty host path and deletes its folder, all before the base TearDown.
  void TearDown() override {
    std::ofstream(platform::posix::RegistryFile()) << registry_;
    fs::create_directories(programFiles_);
    platform::posix::MapDrive('D', "");
    fs::remove_all(drive_);
    SetupTest::TearDown();
  }
  // Replaces the whole registry file with one key holding the given line; an empty line leaves the
  // key with no values.
  void SetRegistryValue(const std::string& line) {
    std::ofstream(platform::posix::RegistryFile())
        << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\n"
        << line << "\n";
  }

  std::string registry_;
  std::string programFiles_;
  fs::path drive_;  // the host folder of drive D:
};

TEST_F(SandboxTest, ProgramFilesFromTheRegistryElseTheDrives) {
  struct Case {
    const char* what;
    const char* registryLine;  // under ...\CurrentVersion
    bool programFilesOnC, programFilesOnD;
    const char* expected;
  } cases[] = {
      {"the registry wins, even for a folder that is not there",
       "\"ProgramFilesDir\"=\"X:\\\\Nowhere\"", true, true, "X:\\Nowhere"},
      {"no value: the first drive with Program Files", "", true, true, "C:\\Program Files"},
      {"no value: a later drive", "\"Other\"=\"1\"", false, true, "D:\\Program Files"},
      {"no Program Files anywhere: the first drive", "", false, false, "C:"},
  };
  // Each case starts once with InstallDir=%ProgramFilesDir%\Other to check the expansion, then
  // again with no settings file to check the proposed folder; in the last case that is "C:" +
  // "\\Other" and "C:" + "\\LM4".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartOver();
    SetRegistryValue(c.registryLine);
    fs::remove_all(programFiles_);
    fs::remove_all(drive_ / "Program Files");
    if (c.programFilesOnC) fs::create_directories(programFiles_);
    if (c.programFilesOnD) fs::create_directories(drive_ / "Program Files");
    // D: is mapped only after its Program Files folder is made or removed, so start-up sees the
    // drive as the case sets it.
    platform::posix::MapDrive('D', drive_.string());
    WriteSettings("[Main]\r\nInstallDir=%ProgramFilesDir%\\Other\r\n");
    Start();
    EXPECT_EQ(Descriptor.ProgramFilesDir, c.expected);
    EXPECT_EQ(Descriptor.InstallDirSetting, std::string(c.expected) + "\\Other");
    platform::DeleteFile(SetupDir + "\\setup.ini");
    StartOver();
    Start();
    EXPECT_EQ(Main().Edit1->Text(), std::string(c.expected) + "\\LM4");
  }
}

// Without setup.dat the first start reports the error and ends the program; in both starts
// SourceDir is "D:", with no trailing backslash.
TEST_F(SandboxTest, SetupAtADriveRoot) {
  platform::posix::MapDrive('D', drive_.string());
  ProgramPath = "D:\\setup.exe";
  hl::ExpectBox(MsgKind::Error,
                "Не найден файл setup.dat.\r\nВыполнить установку задачника ZI did 1O невозможно.",
                ModalResult::OK);
  Start();
  EXPECT_EQ(Descriptor.SourceDir, "D:");
  EXPECT_TRUE(Application->Terminated());

  StartOver();
  // An empty setup.dat is enough for start-up to go on to the main window.
  WriteBytes("D:\\setup.dat", "");
  WriteText("D:\\readme.txt", "Описание");
  Start();
  EXPECT_EQ(Descriptor.SourceDir, "D:");
  EXPECT_FALSE(Application->Terminated());
  EXPECT_TRUE(Main().Button2->Visible());
  EXPECT_FALSE(Main().Button3->Visible());
  EXPECT_EQ(engine::ExpandStartDir("%STARTDIR%\\go.cfg"), "D:\\\\go.cfg");
}

TEST_F(SandboxTest, TextFileThatCannotBeReadIsReportedAndNotShown) {
  const std::string readme = SetupDir + "\\readme.txt";
  WriteText(readme, "Описание");
  front::TInstF1& w = Start();
  // Text placed beforehand shows that a failed read empties the viewer instead of leaving old
  // lines in it.
  front::InstF2->Memo1->SetLines({"earlier text"});
  platform::posix::SimulateInUse(readme, true);
  hl::ExpectBox("ZIdid1O Install", "Не удается открыть файл \"" + readme + "\".", ModalResult::OK);
  hl::WhenIdle([&] { hl::Click(*w.Button2); });
  hl::WhenIdle([&] {
    EXPECT_FALSE(front::InstF2->Visible());
    EXPECT_TRUE(front::InstF2->Memo1->Lines().empty());
    Application->Terminate();
  });
  Run();
  // Cleared after Run so the file is no longer held open for the tests that follow.
  platform::posix::SimulateInUse(readme, false);
}

}  // namespace
}  // namespace front_test
