// The run's lines in the installation log: what happens to each file (placed, replaced,
// kept and why, skipped, not placed), each volume, the program group, each shortcut and
// the uninstall list; the volume's lines reach the file before the next volume starts; and a
// silent run (/SILENT, /VERYSILENT) shows no report and starts no follow-up program, and says
// both in the log.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/descriptor.h"
#include "engine/installlog.h"
#include "engine/outcome.h"
#include "tests/engine/installlog_fixture.h"
#include "tests/engine/scenario.h"
#include "toolkit/headless/driver.h"

namespace engine_test {
namespace {

using engine::Descriptor;
using engine::InstallLog;

class RunLog : public Scenario {
 protected:
  void SetUp() override {
    Scenario::SetUp();
    log = root + "\\run.log";
    ASSERT_TRUE(InstallLog::Open(log));
  }
  void TearDown() override {
    InstallLog::Close();
    Scenario::TearDown();
  }
  // The log's lines without their time stamps ("2026-12-13 10:41:07.123 +03:00 ").
  std::vector<std::string> Events() {
    InstallLog::Close();
    std::vector<std::string> events;
    for (const std::string& line : LogLines(log)) {
      EXPECT_GT(line.size(), kStampSize) << line;
      events.push_back(line.substr(kStampSize));
    }
    return events;
  }

  static constexpr size_t kStampSize = sizeof("2026-12-13 10:41:07.123 +03:00 ") - 1;
  std::string log;
};

TEST_F(RunLog, EveryFileShortcutAndTheListOfASilentRun) {
  UseVolumes("product");
  engine::SetupDescriptor& d = Descriptor;
  WriteFile(installDir + "\\ZIdid1O\\readme.txt", "an earlier readme");
  WriteFile(installDir + "\\lm4teach.ini", "the teacher's own settings");
  d.PreservedFileCount = 1;
  d.PreservedFiles[0] = "LM4TEACH.INI";
  // Newer than the volume's (2024): kept.
  WriteFile(systemDir + "\\zidid1o.ocx", "a newer control");
  ASSERT_EQ(platform::SetLastWriteTime(systemDir + "\\zidid1o.ocx", 1900000000),
            platform::FsError::None);
  d.SkipList->push_back("DELPHI7");
  d.Links[d.LinkCount++] = {"%InstallDir%\\ZIdid1O\\readme.txt", "", "%InstallDir%", desktopDir,
                            "ZI did 1O"};
  d.DesktopSetting = false;
  d.RunSetting = true;
  InstallRecorder(installDir + "\\VI4Diroz.exe");
  d.SilentSetting = true;
  Run();

  EXPECT_EQ(engine::Outcome, engine::RunOutcome::Installed);
  EXPECT_TRUE(toolkit::headless::ShownBoxes().empty()) << "a silent run shows no report";
  const std::string I = installDir, S = systemDir, G = groupDir;
  const std::vector<std::string> expected = {
      "Установка в \"" + I + "\", распаковка в \"" + I + "\\TEMP\"",
      "Том 1: \"" + sourceDir + "\\setup.dat\", файлов: 11",
      "Заменён \"" + I + "\\ZIdid1O\\readme.txt\"",
      "Помещён \"" + I + "\\ZIdid1O\\ZIdid1O.chm\"",
      "Помещён \"" + I + "\\ZIdid1O\\Data\\Tasks\\tasks.dat\"",
      "Помещён \"" + I + "\\_1C6\\zidid1o.dll\"",
      "Оставлен \"" + I + "\\LM4Res.exe\": файл базового варианта",
      "Помещён \"" + I + "\\ReadOnly.txt\"",
      "Оставлен \"" + I + "\\lm4teach.ini\": сохраняемый файл",
      "Помещён \"" + I + "\\Docs\\LM4TEACH.INI\"",
      "Оставлен \"" + S + "\\zidid1o.ocx\": не старше файла тома",
      "Помещён \"" + S + "\\sub\\helper.dll\"",
      "Пропущен \"DELPHI7\\unit.pas\": каталог не устанавливается",
      "Программная группа \"" + G + "\" создана",
      "Ярлык \"" + G + "\\ZI did 1O Info.lnk\" создан",
      "Ярлык \"" + G + "\\ZI did 1O Readme.lnk\" создан",
      "Ярлык \"" + I + "\\UNINST\\ZIdid1OUninstall.lnk\" создан",
      "Ярлык \"" + G + "\\ZI did 1O Uninstall.lnk\" создан",
      "Ярлык \"" + desktopDir + "\\ZI did 1O.lnk\" не создавался: так задано в настройках",
      "Список для удаления \"" + I + "\\UNINST\\zidid1o1_0.log\" записан, строк: 12",
      "Итоговое сообщение (не показано): Установка задачника ZI did 1O успешно завершена.  "
      "Ярлыки задачника ZI did 1O помещены в группу \"ZI did 1O\" раздела \"Программы\" меню "
      "\"Пуск\".",
      "Программа \"" + I +
          "\\vi4diroz.exe\" не запускалась (установка без окон): запустите её на этом "
          "компьютере один раз от имени пользователя",
  };
  EXPECT_EQ(Events(), expected);
  EXPECT_FALSE(platform::FileExists(installDir + "\\started.txt"))
      << "the follow-up program was started";
}

// The volume's lines are in the file when the next volume starts (a killed setup loses
// none of them); the next volume's are not yet.
TEST_F(RunLog, EachVolumesLinesReachTheFileBeforeTheNextVolume) {
  UseVolumes("three");
  Descriptor.FinalMessageSetting = false;
  std::string seenAtVolumeTwo;
  Run([&](engine::TInstF3& w) {
    const auto placeMember = w.UnZipper1->OnEndUnZip;
    w.UnZipper1->OnEndUnZip = [&, placeMember](archive::TUnZipper& s, int index,
                                               const std::string& name) {
      if (engine::CurrentVolume == 2 && seenAtVolumeTwo.empty())
        seenAtVolumeTwo = ReadFile(log).value_or("<unreadable>");
      placeMember(s, index, name);
    };
  });
  EXPECT_EQ(engine::Outcome, engine::RunOutcome::Installed);
  EXPECT_NE(seenAtVolumeTwo.find("Том 1: "), std::string::npos) << seenAtVolumeTwo;
  EXPECT_NE(seenAtVolumeTwo.find("Помещён \"" + installDir + "\\One\\more.txt\"\r\n"),
            std::string::npos)
      << seenAtVolumeTwo;
  EXPECT_EQ(seenAtVolumeTwo.find("Том 2: "), std::string::npos) << seenAtVolumeTwo;
  const std::vector<std::string> events = Events();
  EXPECT_NE(std::find(events.begin(), events.end(), "Помещён \"" + installDir + "\\Three\\3.txt\""),
            events.end());
}

}  // namespace
}  // namespace engine_test
