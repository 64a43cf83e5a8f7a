// Faults that only the POSIX sandbox can stage: files held before they exist (a staged
// file, a backup) to make a move fail between the steps of one replacement, a system file
// that a move would have brought in with the staging folder's file, a file size
// limit that makes the uninstall list's write fail half-way, and links inside a folder the
// setup deletes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "engine/decisions.h"
#include "engine/descriptor.h"
#include "engine/fileops.h"
#include "engine/outcome.h"
#include "front/product.h"
#include "platform/platform.h"
#include "platform/posix/sandbox.h"
#include "tests/engine/scenario.h"
#include "toolkit/headless/driver.h"

namespace engine_test {
namespace {

using engine::Descriptor;
using toolkit::ModalResult;
using toolkit::MsgKind;

using Faults = Scenario;

// The new file cannot take the place of the earlier one: the earlier one goes back, asked
// for through the retry box while its name is held; only a file that cannot go back is
// reported missing, and its only copy stays in the backup folder.
TEST_F(Faults, FailedMoveKeepsTheEarlierFile) {
  const struct {
    const char* name;
    const char* path;  // the member
    bool backupHeld;   // the earlier file cannot go back at first
    bool giveUp;       // ... and the user answers "Далее"
  } cases[] = {
      {"put back at once", "ZIdid1O\\help.chm", false, false},
      {"put back after Повтор", "ZIdid1O\\help.chm", true, false},
      {"given up", "ZIdid1O\\help.chm", true, true},
      {"system file put back", "SYSTEM\\old.dll", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const bool system = engine::IsSystemPath(c.path);
    const std::string target =
        system ? systemDir + "\\" + std::string(c.path).substr(7) : installDir + "\\" + c.path;
    WriteFile(target, "earlier");
    ASSERT_EQ(platform::SetLastWriteTime(target, 1000000000), platform::FsError::None);
    UseVolumes("three");
    engine::TInstF3& w = CreateProgressWindow();
    w.PrepareRun();
    const std::string staged = w.StageDir + "\\" + c.path;
    WriteFile(staged, "new");
    const std::string backup = installDir + "\\SETUPBAK\\" + c.path;
    HeldFile heldStaged(staged);
    HeldFile heldBackup(c.backupHeld ? backup : installDir + "\\nothing");
    int boxes = 0;
    toolkit::headless::SetBoxHandler([&](const toolkit::headless::BoxInfo& box) {
      EXPECT_EQ(box.text, engine::RetryBoxText(target));
      ++boxes;
      if (c.giveUp) return toolkit::headless::BoxAnswer(ModalResult::Next);
      heldBackup.Release();
      return toolkit::headless::BoxAnswer(ModalResult::Retry);
    });
    w.PlaceFile(c.path);
    EXPECT_EQ(boxes, c.backupHeld ? 1 : 0);
    EXPECT_EQ(w.UninstallList.size(), 1u);
    if (c.giveUp) {
      EXPECT_EQ(w.NotUpdatedFiles, "");
      EXPECT_EQ(w.NotCreatedFiles, "\"" + target + "\", ");
      EXPECT_FALSE(platform::FileExists(target));
      heldBackup.Release();
      EXPECT_EQ(ReadFile(backup), "earlier");
    } else {
      EXPECT_EQ(w.NotUpdatedFiles, "\"" + target + "\", ");
      EXPECT_EQ(ReadFile(target), "earlier");
      EXPECT_EQ(platform::GetLastWriteTime(target), 1000000000);
      EXPECT_FALSE(platform::FileExists(backup));
    }
    heldStaged.Release();  // the staged copy, held, goes with the staging folder

    // The completion removes the backups, never the only copy of a file: a place that
    // stayed empty gets its earlier file back once the held backup is free.
    toolkit::headless::SetBoxHandler([](const toolkit::headless::BoxInfo&) {
      return toolkit::headless::BoxAnswer(ModalResult::OK);
    });
    w.FinishInstallation();
    EXPECT_EQ(engine::Outcome, engine::RunOutcome::InstalledWithProblems);
    EXPECT_EQ(ReadFile(target), "earlier");
    EXPECT_FALSE(platform::FileExists(backup));
    EXPECT_FALSE(platform::DirectoryExists(installDir + "\\SETUPBAK"));
    EXPECT_FALSE(platform::DirectoryExists(w.StageDir));
  }
}

// A file for the system folder, new or replacing an older one, is copied there: a new file
// of the system folder with that folder's permissions, where a move within one volume (a
// rename) would keep the file the staging folder made. The staged copy goes.
TEST_F(Faults, SystemFileIsANewFileOfTheSystemFolder) {
  ASSERT_EQ(platform::SetLastWriteTime(systemDir + "\\delvora.exe", 1000000000),
            platform::FsError::None);
  UseVolumes("three");
  engine::TInstF3& w = CreateProgressWindow();
  w.PrepareRun();
  for (const std::string name : {"new.dll", "delvora.exe"}) {
    SCOPED_TRACE(name);
    const std::string staged = w.StageDir + "\\SYSTEM\\" + name;
    const std::string target = systemDir + "\\" + name;
    WriteFile(staged, "new " + name);
    struct stat madeByTheStage {};
    ASSERT_EQ(stat(platform::WindowsToHostPath(staged).c_str(), &madeByTheStage), 0);
    w.PlaceFile("SYSTEM\\" + name);
    EXPECT_EQ(ReadFile(target), "new " + name);
    EXPECT_FALSE(platform::FileExists(staged));
    struct stat placed {};
    ASSERT_EQ(stat(platform::WindowsToHostPath(target).c_str(), &placed), 0);
    EXPECT_NE(placed.st_ino, madeByTheStage.st_ino);
  }
}

// The uninstall list's write stops half-way (the file size limit stands for a full disk):
// the run rolls back and the earlier installation's list is as it was.
TEST_F(Faults, HalfWrittenUninstallListLeavesTheEarlierOne) {
  UseVolumes("product");
  std::string earlier = "Old|list|of|files|\r\n";
  while (earlier.size() < 3000)
    earlier += installDir + "\\old\\file" + std::to_string(earlier.size()) + ".txt\r\n";
  WriteFile(installDir + "\\UNINST\\zidid1o1_0.log", earlier);
  const Tree before = Snapshot(installDir);
  std::string shown;
  toolkit::headless::SetBoxHandler([&](const toolkit::headless::BoxInfo& box) {
    shown = box.text;
    return toolkit::headless::BoxAnswer(ModalResult::OK);
  });
  // Files up to 2800 bytes can be written: every member, shortcut and the journal, not the
  // merged list.
  signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit limited = old;
  limited.rlim_cur = 2800;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  Run();
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(engine::Outcome, engine::RunOutcome::RolledBack);
  EXPECT_NE(shown.find("zidid1o1_0.log"), std::string::npos) << shown;
  EXPECT_EQ(ReadFile(installDir + "\\UNINST\\zidid1o1_0.log"), earlier);
  EXPECT_TRUE(Snapshot(installDir) == before);
}

// A full disk in the middle of a volume is named as such, with the drive and the figures,
// and the folder is as it was.
TEST_F(Faults, FullDiskMidRunNamesTheDisk) {
  UseVolumes("product");
  const Tree before = Snapshot(installDir);
  std::string shown;
  toolkit::headless::SetBoxHandler([&](const toolkit::headless::BoxInfo& box) {
    shown = box.text;
    return toolkit::headless::BoxAnswer(ModalResult::OK);
  });
  platform::posix::LimitWrites(1300);  // the journal and a few members, then nothing
  Run();
  platform::posix::LimitWrites(-1);
  EXPECT_EQ(engine::Outcome, engine::RunOutcome::RolledBack);
  EXPECT_TRUE(shown.starts_with("Недостаточно места на диске C: для установки задачника ZI did 1O. "
                                "Требуется "))
      << shown;
  EXPECT_NE(shown.find("\r\nОсвободите место на диске и повторите установку."), std::string::npos);
  EXPECT_TRUE(Snapshot(installDir) == before);
}

// Failures that no program holding the file explains are not met with the retry box: a
// folder where the file goes is reported as a file not updated.
TEST_F(Faults, OnlyAHeldFileAsksToCloseProgramsAgain) {
  UseVolumes("product");
  WriteFile(installDir + "\\ZIdid1O\\readme.txt\\inside.txt", "a folder where the file goes");
  std::vector<std::string> boxes;
  toolkit::headless::SetBoxHandler([&](const toolkit::headless::BoxInfo& box) {
    boxes.push_back(box.text);
    return toolkit::headless::BoxAnswer(ModalResult::OK);
  });
  Run();
  EXPECT_EQ(engine::Outcome, engine::RunOutcome::InstalledWithProblems);
  ASSERT_EQ(boxes.size(), 1u);  // the report alone
  EXPECT_NE(boxes[0].find("Не удалось обновить следующие файлы: \r\n\"" + installDir +
                          "\\ZIdid1O\\readme.txt\"."),
            std::string::npos)
      << boxes[0];
}

// A system file in use (a loaded library) on another drive than the installation folder:
// it steps aside beside itself, the new one takes its place, and the earlier one is deleted
// at the next start of Windows. A replaced running program of the installation folder too.
TEST_F(Faults, LoadedFilesAreReplacedAndTheirOldCopiesGoAtTheNextStart) {
  UseVolumes("product");
  const std::string drive = platform::WindowsToHostPath(root) + "-drive-d";
  std::filesystem::create_directories(drive + "/windows/system32");
  platform::posix::MapDrive('D', drive);
  Descriptor.SystemDir = "D:\\windows\\system32";
  const std::string control = "D:\\windows\\system32\\zidid1o.ocx";
  WriteFile(control, "the control in use");
  ASSERT_EQ(platform::SetLastWriteTime(control, 1000000000), platform::FsError::None);
  platform::posix::SimulateLoaded(control, true);
  const std::string program = installDir + "\\_1C6\\zidid1o.dll";
  WriteFile(program, "the bridge in use");
  platform::posix::SimulateLoaded(program, true);
  toolkit::headless::ExpectBox(MsgKind::Information,
            "Установка задачника ZI did 1O успешно завершена.\r\n"
            "Ярлыки задачника ZI did 1O помещены в группу \"ZI did 1O\" раздела \"Программы\" "
            "меню \"Пуск\".",
            ModalResult::OK);
  Run();
  EXPECT_EQ(engine::Outcome, engine::RunOutcome::Installed);
  EXPECT_EQ(ReadFile(control), MemberText("system control"));
  EXPECT_EQ(ReadFile(program), MemberText("the 1C bridge"));
  const std::vector<std::string> atReboot = platform::FilesDeletedAtReboot();
  const auto scheduled = [&](const std::string& path) {
    return std::find(atReboot.begin(), atReboot.end(), path) != atReboot.end();
  };
  EXPECT_TRUE(scheduled(control + ".setupold"));
  EXPECT_TRUE(scheduled(installDir + "\\SETUPBAK\\_1C6\\zidid1o.dll"));
  EXPECT_TRUE(scheduled(installDir + "\\SETUPBAK"));  // after the files in it
  EXPECT_EQ(window->DeletedAtReboot.size(), atReboot.size());
  platform::posix::SimulateLoaded(control + ".setupold", false);
  platform::posix::SimulateLoaded(installDir + "\\SETUPBAK\\_1C6\\zidid1o.dll", false);
  platform::posix::MapDrive('D', "");
}

// The uninstall list is Windows-1251 text: a path it cannot hold (a profile "Zoë" in the
// Programs folder's path) is written by its short name where the volume has one, else left
// out and reported as not recorded, never written with "?" (a wildcard to the uninstaller).
TEST_F(Faults, PathsTheUninstallListCannotHoldAreWrittenShortOrReported) {
  UseVolumes("folderlast");
  Descriptor.ProgramsDir = root + "\\users\\Zoë\\Programs";
  ASSERT_EQ(platform::ForceDirectories(Descriptor.ProgramsDir), platform::FsError::None);
  front::AssignProductValues(Descriptor);
  Descriptor.Links[0].Target = "%InstallDir%\\ZIdid1O\\readme.txt";  // the volume has no .chm
  const std::string group = Descriptor.ProgramsDir + "\\ZI did 1O";
  const std::string info = group + "\\ZI did 1O Info.lnk";
  const std::string readme = group + "\\ZI did 1O Readme.lnk";
  std::string report;
  toolkit::headless::SetBoxHandler([&](const toolkit::headless::BoxInfo& box) {
    report = box.text;
    // The shortcut's file exists by now: the volume gives it a short name.
    return toolkit::headless::BoxAnswer(ModalResult::OK);
  });
  Run([&](engine::TInstF3& w) {
    auto place = w.UnZipper1->OnEndUnZip;
    w.UnZipper1->OnEndUnZip = [&, place](archive::TUnZipper& z, int i, const std::string& n) {
      place(z, i, n);
      platform::ForceDirectories(group);
      WriteFile(info, "");
      platform::posix::SimulateShortName(info, root + "\\users\\ZOE~1\\Programs\\ZIDID1~1\\ZIDID1~1.LNK");
    };
  });
  EXPECT_EQ(engine::Outcome, engine::RunOutcome::InstalledWithProblems);
  const std::vector<std::string> lines = engine::UninstallLines(*ReadFile(installDir + "\\UNINST\\zidid1o1_0.log"));
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      root + "\\users\\ZOE~1\\Programs\\ZIDID1~1\\ZIDID1~1.LNK"),
            lines.end());
  for (size_t i = 1; i < lines.size(); ++i)  // the header asks its question with a "?"
    EXPECT_EQ(lines[i].find('?'), std::string::npos) << lines[i];
  EXPECT_NE(report.find("Не удалось внести в список для удаления следующие файлы: \r\n"), std::string::npos)
      << report;
  EXPECT_NE(report.find("\"" + readme + "\""), std::string::npos) << report;
}

// Deleting a folder removes a link inside as an entry, never what it leads to, also when
// the link leads to a folder that holds read-only files.
TEST_F(Faults, RemoveTreeLeavesWhatLinksLeadTo) {
  const std::string tree = root + "\\Program Files\\LM4\\TEMP";
  WriteFile(root + "\\elsewhere\\kept.txt", "kept");
  WriteFile(root + "\\elsewhere\\sub\\read-only.txt", "kept too");
  ASSERT_EQ(
      platform::SetAttributes(root + "\\elsewhere\\sub\\read-only.txt", platform::kAttrReadOnly),
      platform::FsError::None);
  WriteFile(tree + "\\own.txt", "goes");
  const std::string host = platform::WindowsToHostPath(tree);
  const std::string target = platform::WindowsToHostPath(root + "\\elsewhere");
  ASSERT_EQ(symlink(target.c_str(), (host + "/folder-link").c_str()), 0);
  ASSERT_EQ(symlink((target + "/kept.txt").c_str(), (host + "/file-link").c_str()), 0);
  const Tree elsewhere = Snapshot(root + "\\elsewhere");
  engine::RemoveTree(tree);
  EXPECT_FALSE(platform::DirectoryExists(tree));
  EXPECT_TRUE(Snapshot(root + "\\elsewhere") == elsewhere);
}

}  // namespace
}  // namespace engine_test
