// The front end's part in keeping the machine safe: one setup at a time, a run that was
// stopped undone (or finished) before anything else, the checks of the run before any
// change with the messages that name the real cause, and nothing that closes the program
// while a run goes on.
#include <gtest/gtest.h>

#include "engine/journal.h"
#include "engine/mainstu3.h"
#include "engine/outcome.h"
#include "engine/ownnames.h"
#include "platform/platform.h"
#include "tests/front/support.h"

namespace front_test {
namespace {

using engine::Descriptor;
using toolkit::Application;
using toolkit::ModalResult;
using toolkit::MsgKind;

const std::string kChooseAnother = "\r\nВыберите другой каталог для установки задачника.";

class SafetyTest : public SetupTest {
 protected:
  void TearDown() override {
    platform::RegDeleteLocalMachine32("SOFTWARE\\Lumeda\\ZI did 1O\\Setup", "PendingRun");
    SetupTest::TearDown();
  }
};

TEST_F(SafetyTest, SecondSetupEndsAtOnceWithTheCodeForRetryLater) {
  const auto running = platform::MachineLock::TryAcquire("Lumeda Setup");
  ASSERT_TRUE(running);
  hl::ExpectBox(MsgKind::Error, "Программа установки задачника ZI did 1O уже запущена.",
                ModalResult::OK);
  Start();
  Run();
  EXPECT_EQ(engine::Outcome, engine::RunOutcome::AnotherSetupRunning);
  EXPECT_FALSE(Main().Visible());
}

// A journal that the registry names: its run is undone before the settings are read, the
// user is told, and the program goes on as usual.
TEST_F(SafetyTest, StoppedRunIsUndoneBeforeAnythingElse) {
  const std::string base = Dir + "\\LM4";
  MakeBaseProduct(base);
  WriteBytes(base + "\\placed.txt", "left by the stopped run");
  {
    auto journal = engine::JournalWriter::Create(base + "\\SETUPRUN.JNL", nullptr);
    ASSERT_TRUE(journal);
    journal->Add(engine::JournalRecord::Kind::InstallDir, base);
    journal->Add(engine::JournalRecord::Kind::NewFile, base + "\\placed.txt");
    ASSERT_TRUE(journal->Flush());
  }
  ASSERT_TRUE(platform::RegWriteLocalMachine32("SOFTWARE\\Lumeda\\ZI did 1O\\Setup", "PendingRun",
                                               base + "\\SETUPRUN.JNL"));
  hl::ExpectBox(MsgKind::Information,
                "Предыдущая установка задачника ZI did 1O была прервана. Сделанные ею изменения "
                "отменены.",
                ModalResult::OK);
  Start();
  hl::WhenIdle([&] {
    EXPECT_TRUE(Main().Visible());
    Application->Terminate();
  });
  Run();
  EXPECT_FALSE(platform::FileExists(base + "\\placed.txt"));
  EXPECT_FALSE(platform::FileExists(base + "\\SETUPRUN.JNL"));
  EXPECT_TRUE(platform::FileExists(base + "\\results.dat"));
  EXPECT_EQ(platform::RegReadLocalMachine32("SOFTWARE\\Lumeda\\ZI did 1O\\Setup", "PendingRun"),
            std::nullopt);
  EXPECT_EQ(engine::Outcome, engine::RunOutcome::Left);
}

// A journal this setup cannot read is left alone and no run starts.
TEST_F(SafetyTest, JournalOfAnotherVersionStopsTheSetup) {
  const std::string journal = Dir + "\\SETUPRUN.JNL";
  WriteBytes(journal, "SETUP-JOURNAL 2\r\n");
  ASSERT_TRUE(platform::RegWriteLocalMachine32("SOFTWARE\\Lumeda\\ZI did 1O\\Setup", "PendingRun",
                                               journal));
  hl::ExpectBox(MsgKind::Error,
                "Предыдущая установка задачника ZI did 1O была прервана, но её журнал \"" + journal +
                    "\" записан другой версией программы установки.\r\n"
                    "Запустите ту версию программы установки, которая его записала; до тех пор "
                    "установка невозможна.",
                ModalResult::OK);
  Start();
  Run();
  EXPECT_EQ(engine::Outcome, engine::RunOutcome::RecoveryFailed);
  EXPECT_TRUE(platform::FileExists(journal));
  EXPECT_FALSE(Main().Visible());
}

// The checks of the run before any change, each with the message naming its cause; an
// automatic start ends with the code of a failed check.
TEST_F(SafetyTest, RunChecksRefuseBeforeAnyChange) {
  // The longest path the run makes: the member's staged copy, 23 characters more than the
  // folder (which Windows itself would still take).
  const std::string longFolder = Dir + "\\" + std::string(240 - Dir.size(), 'f');
  struct Case {
    const char* what;
    std::string volume;
    std::string folder;
    std::string text;
  } cases[] = {
      {"a member in the run's own folder",
       StoredZip("UNINST/zidid1o1_0.log", "a list the uninstaller would read"), Dir + "\\LM4",
       "Файл setup.dat содержит недопустимый элемент \"UNINST\\zidid1o1_0.log\".\r\n"
       "Продолжение установки невозможно."},
      {"a volume that cannot be read", "not an archive at all", Dir + "\\LM4",
       "Ошибка при чтении данных. Вероятно, испорчен файл setup.dat.\r\n"
       "Продолжение установки невозможно."},
      {"paths too long for Windows", StoredZip("ZIdid1O/readme.txt", "r"), longFolder,
       "Путь к каталогу \"" + longFolder +
           "\" слишком длинный: имена устанавливаемых файлов превысят 259 символов." +
           kChooseAnother},
  };
  for (const bool autoRun : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (autoRun ? ", automatic start" : ""));
      StartOver();
      MakeBaseProduct(c.folder);
      WriteBytes(SetupDir + "\\setup.dat", c.volume);
      WriteSettings(std::string("[Main]\r\nAutoRun=") + (autoRun ? "1" : "0") + "\r\nInstallDir=" +
                    c.folder + "\r\n");
      const auto before = platform::ListDirectory(c.folder)->size();
      hl::ExpectBox(MsgKind::Error, c.text, ModalResult::OK);
      Start();
      if (!autoRun) {
        hl::WhenIdle([&] { hl::Click(*Main().Button4); });
        hl::WhenIdle([&] {
          EXPECT_TRUE(Main().Visible() && Main().Enabled());  // the window waits
          Application->Terminate();
        });
      }
      Run();
      EXPECT_TRUE(handOvers.empty());
      EXPECT_EQ(platform::ListDirectory(c.folder)->size(), before);
      EXPECT_EQ(engine::Outcome,
                autoRun ? engine::RunOutcome::CheckFailed : engine::RunOutcome::Left);
    }
  }
}

// While the run goes on, a close request (the task bar's "Close window" reaches the main
// window) is refused without a word; the skip list the run reads stays.
TEST_F(SafetyTest, NothingClosesTheProgramDuringARun) {
  MakeBaseProduct(Dir + "\\LM4");
  WriteSettings("[Setup]\r\nRun=0\r\n");
  Start();
  engine::InstF3->OnActivate = [](toolkit::TObject* s) { engine::InstF3->FormShow(s); };
  std::vector<std::string> boxes;
  hl::SetBoxHandler([&](const hl::BoxInfo& box) {
    boxes.push_back(box.text);
    if (box.kind == MsgKind::Information) {  // the report, shown while the run goes on
      Main().Close();
      EXPECT_TRUE(Main().Visible());
      EXPECT_TRUE(Descriptor.SkipList);
    }
    return hl::BoxAnswer(ModalResult::OK);
  });
  hl::WhenIdle([&] { Install(Dir + "\\LM4"); });
  Run();
  EXPECT_EQ(boxes.size(), 1u);  // the report alone: no "Вы хотите выйти" question
  EXPECT_EQ(engine::Outcome, engine::RunOutcome::Installed);
  EXPECT_TRUE(platform::FileExists(Dir + "\\LM4\\ZIdid1O\\readme.txt"));
}

}  // namespace
}  // namespace front_test
