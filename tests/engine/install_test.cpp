// Whole installations that complete: this build's product from start to the follow-up
// program, several volumes, a last catalogue entry that is a folder, staging folders that
// go while the extraction moves on, a second installation
// merging the uninstall list, the settings that shape the completion, file types, the self
// copy, a machine without a Programs folder, a drive-root installation folder, and a run that
// is entered only once.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/decisions.h"
#include "engine/descriptor.h"
#include "engine/outcome.h"
#include "front/product.h"
#include "platform/platform.h"
#include "platform/winpath.h"
#include "tests/engine/scenario.h"
#include "toolkit/headless/driver.h"

namespace engine_test {
namespace {

using engine::Descriptor;
using toolkit::ModalResult;
using toolkit::MsgKind;
using toolkit::headless::ExpectBox;

const std::string kSuccess =
    "Установка задачника ZI did 1O успешно завершена.\r\n"
    "Ярлыки задачника ZI did 1O помещены в группу \"ZI did 1O\" раздела \"Программы\" меню "
    "\"Пуск\".";

// The product volume's members that land in the installation folder, in catalogue order,
// with their texts (make_volumes.sh).
const std::pair<const char*, const char*> kProductFiles[] = {
    {"ZIdid1O\\readme.txt", "ZI did 1O: read me first"},
    {"ZIdid1O\\ZIdid1O.chm", "the help file of ZI did 1O"},
    {"ZIdid1O\\Data\\Tasks\\tasks.dat", "task 1; task 2; task 3"},
    {"_1C6\\zidid1o.dll", "the 1C bridge"},
    {"ReadOnly.txt", "a read-only member"},
    {"lm4teach.ini", "[Teacher] new=1"},
    {"Docs\\LM4TEACH.INI", "[Docs] new=1"},
    {"DELPHI7\\unit.pas", "unit ZIdid1O;"},
};

std::vector<std::string> UninstallFileLines(const std::string& installDir) {
  const auto bytes = ReadFile(installDir + "\\UNINST\\zidid1o1_0.log");
  if (!bytes) return {};
  EXPECT_EQ(bytes->substr(bytes->size() - 2), "\r\n");
  return engine::UninstallLines(*bytes);
}

using Install = Scenario;

TEST_F(Install, ThisBuildsProductFromStartToTheFollowUpProgram) {
  UseVolumes("product");
  InstallRecorder(installDir + "\\VI4Diroz.exe");
  Descriptor.RunSetting = true;
  ExpectBox(MsgKind::Information, kSuccess + Descriptor.SetupNotice, ModalResult::OK);
  Run();
  EXPECT_EQ(engine::Outcome, engine::RunOutcome::Installed);

  // Every file in its place, the read-only member still read-only; the system files in the
  // system folder; no staging or backup folder, no journal left. A member named like a file
  // of the base product leaves that file as it was (the pupils' results are among them), and
  // the uninstall list does not name it.
  for (const auto& [path, text] : kProductFiles) {
    SCOPED_TRACE(path);
    EXPECT_EQ(ReadFile(installDir + "\\" + path), MemberText(text));
  }
  EXPECT_EQ(ReadFile(installDir + "\\LM4Res.exe"), "base LM4Res.exe");
  EXPECT_FALSE(platform::FileExists(installDir + "\\SETUPRUN.JNL"));
  EXPECT_EQ(
      platform::GetAttributes(installDir + "\\ReadOnly.txt").value_or(0) & platform::kAttrReadOnly,
      platform::kAttrReadOnly);
  EXPECT_EQ(ReadFile(systemDir + "\\zidid1o.ocx"), MemberText("system control"));
  EXPECT_EQ(ReadFile(systemDir + "\\sub\\helper.dll"), MemberText("system helper"));
  EXPECT_FALSE(platform::DirectoryExists(installDir + "\\TEMP"));
  EXPECT_FALSE(platform::DirectoryExists(installDir + "\\SETUPBAK"));
  EXPECT_FALSE(platform::FileExists(installDir + "\\SYSTEM\\zidid1o.ocx"));

  // The created folders: the compiled-in ones expanded, then each new file folder (not
  // its parents) in upper case, in the order they were made.
  std::vector<std::string> created;
  for (int i = 0; i < Descriptor.CreatedDirCount; ++i) created.push_back(Descriptor.CreatedDirs[i]);
  const auto upper = [](const std::string& s) { return platform::AsciiUpper(s); };
  EXPECT_EQ(created, (std::vector<std::string>{
                         installDir + "\\_1C6", installDir + "\\ZIdid1O",
                         upper(installDir + "\\ZIdid1O\\Data\\Tasks"), upper(installDir + "\\Docs"),
                         upper(systemDir + "\\sub"), upper(installDir + "\\DELPHI7")}));

  // The uninstall list: header, placed files in extraction order (no system files), then
  // the shortcuts; Windows-1251 with CR LF.
  std::vector<std::string> expected = {engine::UninstallHeader()};
  for (const auto& file : kProductFiles) expected.push_back(installDir + "\\" + file.first);
  expected.push_back(groupDir + "\\ZI did 1O Info.lnk");
  expected.push_back(groupDir + "\\ZI did 1O Readme.lnk");
  expected.push_back(installDir + "\\UNINST\\ZIdid1OUninstall.lnk");
  expected.push_back(groupDir + "\\ZI did 1O Uninstall.lnk");
  EXPECT_EQ(UninstallFileLines(installDir), expected);
  EXPECT_EQ(ReadFile(installDir + "\\UNINST\\zidid1o1_0.log")->substr(0, 9),
            "\xD3\xE4\xE0\xEB\xE5\xED\xE8\xE5 ");

  // The shortcuts, read back.
  const struct {
    std::string file, target, arguments, workDir;
  } links[] = {
      {groupDir + "\\ZI did 1O Info.lnk", installDir + "\\ZIdid1O\\ZIdid1O.chm", "", installDir},
      {groupDir + "\\ZI did 1O Readme.lnk", installDir + "\\ZIdid1O\\readme.txt", "", installDir},
      {installDir + "\\UNINST\\ZIdid1OUninstall.lnk", systemDir + "\\delvora.exe",
       "\"" + installDir + "\\UNINST\\zidid1o1_0.log\"", systemDir},
      {groupDir + "\\ZI did 1O Uninstall.lnk", systemDir + "\\delvora.exe",
       "\"" + installDir + "\\UNINST\\zidid1o1_0.log\"", systemDir},
  };
  for (const auto& link : links) {
    SCOPED_TRACE(link.file);
    const auto read = platform::ReadShellLink(link.file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->target, link.target);
    EXPECT_EQ(read->arguments, link.arguments);
    EXPECT_EQ(read->workingDirectory, link.workDir);
  }

  // The window's end state, and the follow-up program started in the installation folder
  // without parameters.
  EXPECT_EQ(window->ProgressBar1->Max(), 120);
  EXPECT_EQ(window->ProgressBar1->Position(), 120);
  EXPECT_EQ(window->Label1->Caption(), "Установка ZI did 1O");
  EXPECT_FALSE(window->Visible());
  EXPECT_TRUE(window->Completed);
  EXPECT_EQ(RecordedStart(), std::vector<std::string>{RecordedFolder(installDir)});
}

// While the run goes on, Windows is asked to refuse log-off and shutdown, with the reason.
TEST_F(Install, SessionEndIsRefusedWhileTheRunGoesOn) {
  UseVolumes("three");
  std::optional<std::string> duringTheRun;
  toolkit::headless::SetBoxHandler([&](const toolkit::headless::BoxInfo&) {
    duringTheRun = toolkit::headless::SessionEndBlockReason();
    return toolkit::headless::BoxAnswer(ModalResult::OK);
  });
  Run();
  EXPECT_EQ(duringTheRun, "Идёт установка задачника ZI did 1O");
  EXPECT_EQ(toolkit::headless::SessionEndBlockReason(), std::nullopt);
}

TEST_F(Install, VolumesAreReadInOrderAndTheLastOneCompletes) {
  UseVolumes("three");
  ASSERT_EQ(Descriptor.VolumeCount, 3);
  ExpectBox(MsgKind::Information, kSuccess, ModalResult::OK);
  Run();
  EXPECT_EQ(engine::Outcome, engine::RunOutcome::Installed);
  const std::vector<std::string> placed = {"One\\1.txt",    "One\\more.txt", "Two\\2.txt",
                                           "Two\\more.txt", "Two\\last.txt", "Three\\3.txt"};
  std::vector<std::string> lines = UninstallFileLines(installDir);
  ASSERT_EQ(lines.size(), 1 + placed.size() + 2);  // the two uninstaller shortcuts
  for (size_t i = 0; i < placed.size(); ++i) EXPECT_EQ(lines[1 + i], installDir + "\\" + placed[i]);
  EXPECT_EQ(engine::CurrentVolume, 3);
  EXPECT_EQ(window->ProgressBar1->Max(), 320);
  EXPECT_EQ(window->ProgressBar1->Position(), 320);
}

// Info-ZIP stores an empty folder named last on its command line after the files: the run
// went well and completes.
TEST_F(Install, LastCatalogueEntryIsAFolder) {
  UseVolumes("folderlast");
  ExpectBox(MsgKind::Information, kSuccess, ModalResult::OK);
  Run();
  EXPECT_EQ(engine::Outcome, engine::RunOutcome::Installed);
  EXPECT_EQ(ReadFile(installDir + "\\One\\1.txt"), MemberText("first volume"));
  EXPECT_TRUE(platform::FileExists(installDir + "\\UNINST\\zidid1o1_0.log"));
}

// Members are extracted under their file names alone and placed at once, in whatever order
// their folders come: the staging folder never gets a folder of the product, and holds
// nothing once a member is placed.
TEST_F(Install, MembersAreStagedWithoutTheirFolders) {
  UseVolumes("revisit");
  ExpectBox(MsgKind::Information, kSuccess, ModalResult::OK);
  std::vector<std::string> staged;  // as each member ends, then once it is placed
  Run([&](engine::TInstF3& progress) {
    auto place = progress.UnZipper1->OnEndUnZip;
    progress.UnZipper1->OnEndUnZip = [&, place](archive::TUnZipper& s, int index,
                                                const std::string& name) {
      const auto listed = [&] {
        std::string names;
        const auto entries = platform::ListDirectory(progress.StageDir + "\\FILES");
        if (!entries) return std::string("(no folder)");
        for (const platform::DirEntry& e : *entries)
          names += e.name + ((e.attributes & platform::kAttrDirectory) ? "\\ " : " ");
        return names;
      };
      staged.push_back(listed());
      place(s, index, name);
      staged.push_back(listed());
    };
  });
  EXPECT_EQ(engine::Outcome, engine::RunOutcome::Installed);
  EXPECT_EQ(staged,
            (std::vector<std::string>{"1.txt ", "", "2.txt ", "", "3.txt ", "", "4.txt ", ""}));
  EXPECT_EQ(ReadFile(installDir + "\\A\\sub\\3.txt"), MemberText("A, third"));
  EXPECT_EQ(ReadFile(installDir + "\\A\\4.txt"), MemberText("A, fourth"));
  EXPECT_FALSE(platform::DirectoryExists(installDir + "\\TEMP"));
}

TEST_F(Install, SecondInstallationMergesTheUninstallList) {
  UseVolumes("three");
  const std::string earlier = "Old title|Old question|Old done|Old partial|\r\n" + installDir +
                              "\\ONE\\1.TXT\r\n" + installDir + "\\kept.txt\r\n";
  WriteFile(installDir + "\\UNINST\\zidid1o1_0.log", earlier);
  ASSERT_EQ(platform::SetAttributes(installDir + "\\UNINST\\zidid1o1_0.log",
                                    platform::kAttrReadOnly | platform::kAttrArchive),
            platform::FsError::None);
  ExpectBox(MsgKind::Information, kSuccess, ModalResult::OK);
  Run();
  std::vector<std::string> expected = {"Old title|Old question|Old done|Old partial|",
                                       installDir + "\\ONE\\1.TXT", installDir + "\\kept.txt"};
  for (const char* path :
       {"One\\more.txt", "Two\\2.txt", "Two\\more.txt", "Two\\last.txt", "Three\\3.txt"})
    expected.push_back(installDir + "\\" + path);
  expected.push_back(installDir + "\\UNINST\\ZIdid1OUninstall.lnk");
  expected.push_back(groupDir + "\\ZI did 1O Uninstall.lnk");
  EXPECT_EQ(UninstallFileLines(installDir), expected);
  // Nothing left beside it from the replacement.
  EXPECT_EQ(Paths(Snapshot(installDir + "\\UNINST")),
            (std::vector<std::string>{"ZIdid1OUninstall.lnk", "zidid1o1_0.log"}));
}

TEST_F(Install, EmptyEarlierListGetsTheNewHeader) {
  UseVolumes("folderlast");
  WriteFile(installDir + "\\UNINST\\zidid1o1_0.log", "");
  ExpectBox(MsgKind::Information, kSuccess, ModalResult::OK);
  Run();
  const std::vector<std::string> lines = UninstallFileLines(installDir);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], engine::UninstallHeader());
  EXPECT_EQ(lines[1], installDir + "\\ZIdid1O\\readme.txt");
}

// The settings that shape the completion: the final message, the follow-up program and its
// parameters, the Start-menu and desktop shortcuts.
TEST_F(Install, SettingsShapeTheCompletion) {
  struct Case {
    const char* name;
    bool finalMessage = true, run = true, startMenu = true, desktop = true;
    const char* params = "";
    bool boxShown;
    std::string text;
    std::vector<std::string> started;  // empty: not started
    std::vector<std::string> links;    // shortcut files made, relative to the root
  };
  const std::vector<std::string> allLinks = {"\\Desktop\\ZI did 1O.lnk",
                                             "\\Menu\\Programs\\ZI did 1O\\ZI did 1O Info.lnk",
                                             "\\Menu\\Programs\\ZI did 1O\\ZI did 1O Readme.lnk",
                                             "\\Menu\\Programs\\ZI did 1O\\ZI did 1O Uninstall.lnk",
                                             "\\Program Files\\LM4\\UNINST\\ZIdid1OUninstall.lnk"};
  // Each case has a machine of its own: "<folder>" stands for the installation folder as
  // the follow-up program sees its working folder, "<install>" and "<setup>" for the
  // installation folder and the setup program's folder.
  const std::string folder = "<folder>";
  const Case cases[] = {
      {"defaults",
       true,
       true,
       true,
       true,
       "",
       true,
       kSuccess + Descriptor.SetupNotice,
       {folder},
       allLinks},
      {"no final message: no box, the program still runs",
       false,
       true,
       true,
       true,
       "",
       false,
       "",
       {folder},
       allLinks},
      {"Run=0: no notice, nothing started",
       true,
       false,
       true,
       true,
       "",
       true,
       kSuccess,
       {},
       allLinks},
      {"Params from the settings file",
       true,
       true,
       true,
       true,
       "  /x \"%InstallDir%\\a b\" %StartDir%\\go.cfg ",
       true,
       kSuccess + Descriptor.SetupNotice,
       {folder, "/x", "<install>\\a b", "<setup>\\go.cfg"},
       allLinks},
      {"StartMenu=0: no group, no group sentence",
       true,
       true,
       false,
       true,
       "",
       true,
       "Установка задачника ZI did 1O успешно завершена." + Descriptor.SetupNotice,
       {folder},
       {"\\Desktop\\ZI did 1O.lnk", "\\Program Files\\LM4\\UNINST\\ZIdid1OUninstall.lnk"}},
      {"Desktop=0",
       true,
       true,
       true,
       false,
       "",
       true,
       kSuccess + Descriptor.SetupNotice,
       {folder},
       {"\\Menu\\Programs\\ZI did 1O\\ZI did 1O Info.lnk",
        "\\Menu\\Programs\\ZI did 1O\\ZI did 1O Readme.lnk",
        "\\Menu\\Programs\\ZI did 1O\\ZI did 1O Uninstall.lnk",
        "\\Program Files\\LM4\\UNINST\\ZIdid1OUninstall.lnk"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    UseVolumes("product");
    InstallRecorder(installDir + "\\VI4Diroz.exe");
    // A desktop shortcut besides this build's four.
    Descriptor.Links[4] = {"%InstallDir%\\ZIdid1O\\readme.txt", "", "%InstallDir%", desktopDir,
                           "ZI did 1O"};
    Descriptor.LinkCount = 5;
    Descriptor.FinalMessageSetting = c.finalMessage;
    Descriptor.RunSetting = c.run;
    Descriptor.StartMenuSetting = c.startMenu;
    Descriptor.DesktopSetting = c.desktop;
    Descriptor.ParamsSetting = c.params;
    if (c.boxShown) ExpectBox(MsgKind::Information, c.text, ModalResult::OK);
    Run();
    EXPECT_EQ(engine::Outcome, engine::RunOutcome::Installed);
    EXPECT_EQ(toolkit::headless::ShownBoxes().size(), c.boxShown ? 1u : 0u);
    if (c.started.empty()) {
      EXPECT_FALSE(platform::FileExists(installDir + "\\started.txt"));
    } else {
      std::vector<std::string> started;
      for (std::string line : c.started) {
        if (line == folder) line = RecordedFolder(installDir);
        for (const auto& [token, value] :
             {std::pair{"<install>", installDir}, {"<setup>", sourceDir}}) {
          if (line.rfind(token, 0) == 0) line = value + line.substr(std::string(token).size());
        }
        started.push_back(line);
      }
      EXPECT_EQ(RecordedStart(), started);
    }
    std::vector<std::string> links;
    for (const auto& [path, entry] : Snapshot(root)) {
      if (path.size() > 4 && path.substr(path.size() - 4) == ".lnk") links.push_back("\\" + path);
    }
    std::vector<std::string> expectedLinks;
    for (const std::string& link : c.links) expectedLinks.push_back(link);
    EXPECT_EQ(links, expectedLinks);
    EXPECT_EQ(platform::DirectoryExists(groupDir), c.startMenu);
    // A skipped definition leaves its 5 steps of the bar undone.
    EXPECT_EQ(window->ProgressBar1->Max() - window->ProgressBar1->Position(),
              5 * static_cast<int>(5 - c.links.size()));
  }
}

TEST_F(Install, FileTypesAreRegisteredUnderClassesRoot) {
  UseVolumes("folderlast");
  Descriptor.FileExts[0] = {"zdo", "%InstallDir%\\ZIdid1O", "viewer.exe", "Задание ZI did 1O", 2};
  Descriptor.FileExtCount = 1;
  ExpectBox(MsgKind::Information, kSuccess, ModalResult::OK);
  Run();
  const std::string program = installDir + "\\ZIdid1O\\viewer.exe";
  const struct {
    const char* key;
    std::string value;
  } values[] = {
      {".zdo", "zdo"},
      {"zdo", "Задание ZI did 1O"},
      {"zdo\\DefaultIcon", program + ",2"},
      {"zdo\\Shell", "Open"},
      {"zdo\\Shell\\Open", "Open"},
      {"zdo\\Shell\\Open\\command", "\"" + program + "\" \"%1\""},
  };
  for (const auto& v : values) {
    SCOPED_TRACE(v.key);
    EXPECT_EQ(platform::RegReadClassesRoot(v.key, ""), v.value);
  }
}

// An installation folder that is a drive root ("C:"): a folder that is the placeholder
// alone becomes "C:\", and the names joined to it get one backslash, not two.
TEST_F(Install, DriveRootFoldersJoinWithOneBackslash) {
  if (!winpath::IsDriveRoot(root)) GTEST_SKIP() << "this machine's root is not a drive";
  UseVolumes("folderlast");
  Descriptor.InstallDir = root;
  Descriptor.FileExts[0] = {"zdo", "%InstallDir%", "viewer.exe", "Задание ZI did 1O", 2};
  Descriptor.FileExtCount = 1;
  Descriptor.Links[4] = {"%InstallDir%\\One\\1.txt", "", "%InstallDir%", "%InstallDir%", "Root"};
  Descriptor.LinkCount = 5;
  toolkit::headless::SetBoxHandler([](const toolkit::headless::BoxInfo&) {
    return toolkit::headless::BoxAnswer(ModalResult::OK);
  });
  Run();
  EXPECT_EQ(platform::RegReadClassesRoot("zdo\\DefaultIcon", ""), root + "\\viewer.exe,2");
  const std::string link = root + "\\Root.lnk";
  EXPECT_TRUE(platform::FileExists(link));
  const std::vector<std::string> lines = UninstallFileLines(root);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), link), 1);
}

TEST_F(Install, SelfCopyIsPlacedBeforeTheShortcuts) {
  UseVolumes("folderlast");
  Descriptor.SelfCopyName = "UNINST\\setup-copy.exe";
  ExpectBox(MsgKind::Information, kSuccess, ModalResult::OK);
  Run();
  EXPECT_EQ(ReadFile(installDir + "\\UNINST\\setup-copy.exe"), ReadFile(platform::ProgramPath()));
  const std::vector<std::string> lines = UninstallFileLines(installDir);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[3], installDir + "\\UNINST\\setup-copy.exe");
  EXPECT_EQ(lines[4], groupDir + "\\ZI did 1O Readme.lnk");
}

// Without a Programs folder from the shell the group would become a folder at the root of
// the current drive: no group then, and the report says so.
TEST_F(Install, NoProgramsFolderMeansNoGroup) {
  UseVolumes("folderlast");
  Descriptor.ProgramsDir = "";
  front::AssignProductValues(Descriptor);  // the group's shortcuts in "\ZI did 1O"
  Descriptor.Links[0].Target = Descriptor.Links[1].Target = "%InstallDir%\\ZIdid1O\\readme.txt";
  ExpectBox(MsgKind::Information,
            "Установка задачника ZI did 1O завершена.\r\n"
            "Не удалось создать программную группу \"ZI did 1O\".\r\n"
            "Из-за указанных проблем задачник ZI did 1O может работать не вполне корректно.\r\n"
            "Рекомендуется перезагрузить компьютер и повторно выполнить установку задачника "
            "ZI did 1O.",
            ModalResult::OK);
  Run();
  EXPECT_EQ(engine::Outcome, engine::RunOutcome::InstalledWithProblems);
  EXPECT_EQ(window->NotCreatedLinks,
            "\"\\ZI did 1O\\ZI did 1O Info\", \"\\ZI did 1O\\ZI did 1O Readme\", "
            "\"\\ZI did 1O\\ZI did 1O Uninstall\", ");
  EXPECT_FALSE(platform::DirectoryExists(root + "\\ZI did 1O"));
  EXPECT_TRUE(platform::FileExists(installDir + "\\UNINST\\ZIdid1OUninstall.lnk"));
}

// A shortcut path as long as Windows takes is written whole; one longer is not created.
TEST_F(Install, ShortcutPathsUpToTheWindowsLimitAreWrittenWhole) {
  UseVolumes("folderlast");
  const std::string folder = installDir + "\\UNINST";
  const size_t room = 259 - folder.size() - 1 - 4;  // "\" and ".lnk"
  Descriptor.Links[4] = {"%InstallDir%\\One\\1.txt", "", "", "%InstallDir%\\UNINST",
                         std::string(room, 'n')};
  Descriptor.Links[5] = Descriptor.Links[4];
  Descriptor.Links[5].Name += "x";
  Descriptor.LinkCount = 6;
  toolkit::headless::SetBoxHandler([](const toolkit::headless::BoxInfo&) {
    return toolkit::headless::BoxAnswer(ModalResult::OK);
  });
  Run();
  const std::string whole = folder + "\\" + std::string(room, 'n') + ".lnk";
  EXPECT_EQ(whole.size(), 259u);
  EXPECT_TRUE(platform::FileExists(whole));
  EXPECT_EQ(window->NotCreatedLinks, "\"" + folder + "\\" + std::string(room, 'n') + "x\", ");
}

// The activation event may come again while the run goes on (after a box, after switching
// windows); the run is not entered a second time.
TEST_F(Install, RunIsEnteredOnlyOnce) {
  UseVolumes("folderlast");
  int boxes = 0;
  toolkit::headless::SetBoxHandler([&](const toolkit::headless::BoxInfo&) {
    ++boxes;
    window->OnActivate(window);  // as a toolkit might when the box goes
    bool canClose = true;
    window->OnCloseQuery(window, canClose);
    EXPECT_FALSE(canClose);
    return toolkit::headless::BoxAnswer(ModalResult::OK);
  });
  Run();
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(engine::Outcome, engine::RunOutcome::Installed);
  EXPECT_EQ(UninstallFileLines(installDir).size(), 6u);
}

}  // namespace
}  // namespace engine_test
