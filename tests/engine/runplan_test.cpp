// The run plan as tables: members that land in the run's own folders are refused however
// Windows would spell them, the base product's files are kept, the skip list and the
// preserved files say what is placed, the staging folders a volume no longer needs are
// named after their last user, and the longest path counts the staging and backup folders.
#include "engine/runplan.h"

#include <gtest/gtest.h>

#include "engine/descriptor.h"
#include "front/product.h"
#include "platform/winpath.h"

namespace {

using engine::CatalogueEntry;
using engine::Descriptor;
using engine::Refusal;

class RunPlan : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::ResetDescriptor();
    Descriptor.SystemDir = "C:\\windows\\system32";
    front::AssignProductValues(Descriptor);
    Descriptor.SkipList = std::make_unique<std::vector<std::string>>();
  }
  void TearDown() override { engine::ResetDescriptor(); }

  static engine::RunFolders Folders(const std::string& staging = "C:\\LM4\\TEMP") {
    return {"C:\\LM4", "C:\\windows\\system32", staging, "C:\\LM4\\SETUPBAK"};
  }
  static CatalogueEntry File(const std::string& path, uint64_t size = 1) {
    return {path, false, size, 0};
  }
};

TEST_F(RunPlan, MembersInTheRunsOwnFoldersAreRefusedHoweverTheyAreSpelt) {
  const struct {
    const char* path;
    Refusal refusal;
  } cases[] = {
      {"TEMP\\x", Refusal::OwnFolder},
      {"temp\\sub\\x", Refusal::OwnFolder},
      {"TEMP\\SETUP1\\x", Refusal::OwnFolder},
      {"SETUPBAK\\x", Refusal::OwnFolder},
      {"SETUPBAK2\\x", Refusal::OwnFolder},
      {"setupbak17\\a\\b", Refusal::OwnFolder},
      {"UNINST\\zidid1o1_0.log", Refusal::OwnFolder},
      {"Uninst\\x.lnk", Refusal::OwnFolder},
      {"UNINST.\\x", Refusal::OwnFolder},
      {"uninst \\x", Refusal::OwnFolder},
      {"UNINST", Refusal::OwnFolder},  // a file where the folder goes
      {"SETUPRUN.JNL", Refusal::OwnFolder},
      {"setuprun.jnl. ", Refusal::OwnFolder},
      {"SYSTEM\\x.dll.setupold", Refusal::OwnSystemName},
      {"system\\sub\\X.DLL.SETUPNEW", Refusal::OwnSystemName},
      {"..\\x", Refusal::UnsafePath},
      {"C:\\x", Refusal::UnsafePath},
      // Names that only look alike are placed.
      {"TEMPLATES\\x", Refusal::None},
      {"SETUPBAKx\\x", Refusal::None},
      {"Data\\TEMP\\x", Refusal::None},
      {"Data\\UNINST\\x", Refusal::None},
      {"ZIdid1O\\SETUPRUN.JNL", Refusal::None},
      {"SYSTEM\\x.setupold.dll", Refusal::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(engine::RefusalOf(c.path), c.refusal);
    // The plan refuses the same member whether a TEMP is there before the run (staging in
    // TEMP\SETUPn) or not.
    for (const std::string staging : {"C:\\LM4\\TEMP", "C:\\LM4\\TEMP\\SETUP1"}) {
      const engine::RunPlan plan = engine::MakeRunPlan({{File("a.txt"), File(c.path)}}, Folders(staging));
      const engine::PlannedMember* refused = plan.FirstRefused();
      if (c.refusal == Refusal::None) {
        EXPECT_EQ(refused, nullptr);
      } else {
        ASSERT_NE(refused, nullptr);
        EXPECT_EQ(refused->path, c.path);
        EXPECT_EQ(refused->volume, 1);
      }
    }
  }
}

TEST_F(RunPlan, WhatIsPlacedAndWhere) {
  Descriptor.SkipList->push_back("DELPHI7");
  Descriptor.PreservedFileCount = 1;
  Descriptor.PreservedFiles[0] = "lm4teach.ini";
  const engine::RunPlan plan = engine::MakeRunPlan(
      {{File("ZIdid1O\\readme.txt"), File("RESULTS.DAT"), File("vi4diroz.exe"),
        File("Data\\results.dat"), File("LM4TEACH.INI"), File("DELPHI7\\unit.pas"),
        File("SYSTEM\\sub\\x.dll")}},
      Folders());
  const auto& files = plan.volumes[0].files;
  ASSERT_EQ(files.size(), 7u);
  const struct {
    const char* target;
    bool placed, baseFile, preserved, skipped, system;
  } expected[] = {
      {"C:\\LM4\\ZIdid1O\\readme.txt", true, false, false, false, false},
      {"C:\\LM4\\RESULTS.DAT", false, true, false, false, false},  // the pupils' results
      {"C:\\LM4\\vi4diroz.exe", false, true, false, false, false},
      {"C:\\LM4\\Data\\results.dat", true, false, false, false, false},
      {"C:\\LM4\\LM4TEACH.INI", true, false, true, false, false},
      {"C:\\LM4\\DELPHI7\\unit.pas", false, false, false, true, false},
      {"C:\\windows\\system32\\sub\\x.dll", true, false, false, false, true},
  };
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i].path);
    EXPECT_EQ(files[i].index, static_cast<int>(i));
    EXPECT_EQ(files[i].target, expected[i].target);
    EXPECT_EQ(files[i].Placed(), expected[i].placed);
    EXPECT_EQ(files[i].baseFile, expected[i].baseFile);
    EXPECT_EQ(files[i].preserved, expected[i].preserved);
    EXPECT_EQ(files[i].skipped, expected[i].skipped);
    EXPECT_EQ(files[i].system, expected[i].system);
  }
}

// Folder entries are counted, not planned: nothing is made for them.
TEST_F(RunPlan, FolderEntriesAreCountedNotPlanned) {
  const engine::RunPlan plan = engine::MakeRunPlan(
      {{File("A\\1.txt"), File("B\\2.txt"), File("A\\sub\\3.txt"), File("A\\4.txt"),
        {"B\\Empty\\", true, 0, 0}, File("top.txt")},
       {File("A\\5.txt")}},
      Folders());
  const auto& one = plan.volumes[0].files;
  ASSERT_EQ(one.size(), 5u);
  EXPECT_EQ(plan.volumes[0].folderEntries, 1);
  EXPECT_EQ(one[4].path, "top.txt");
  EXPECT_EQ(plan.volumes[1].files[0].index, 0);  // a volume's plan knows only its own members
  EXPECT_EQ(plan.FileCount(), 6u);
  EXPECT_EQ(plan.FirstEmptyVolume(), 0);
  EXPECT_EQ(engine::MakeRunPlan({{File("a")}, {{"Only\\", true, 0, 0}}}, Folders()).FirstEmptyVolume(), 2);
}

// The longest path counts what the run makes beside the member's place: its staged copy,
// its backup (SETUPBAK is longer than TEMP), a system file's temporary names.
TEST_F(RunPlan, LongestPathCountsStagingAndBackups) {
  const std::string name(200, 'n');
  engine::RunPlan plan = engine::MakeRunPlan({{File("Data\\" + name)}}, Folders());
  EXPECT_EQ(plan.longestFile, "C:\\LM4\\SETUPBAK\\Data\\" + name);
  EXPECT_EQ(plan.longestFilePath, winpath::Utf16Length(plan.longestFile));
  EXPECT_TRUE(plan.PathsFit());

  // Four characters short of the limit in the installation folder, over it as a backup.
  const std::string edge(259 - std::string("C:\\LM4\\").size() - 5, 'e');
  plan = engine::MakeRunPlan({{File("Data\\" + edge)}}, Folders());
  EXPECT_EQ(winpath::Utf16Length("C:\\LM4\\Data\\" + edge), 259u);
  EXPECT_FALSE(plan.PathsFit());

  // A skipped member is only staged, under its file name alone; a preserved one never has a
  // backup.
  Descriptor.SkipList->push_back("DATA");
  plan = engine::MakeRunPlan({{File("Data\\" + edge)}}, Folders());
  EXPECT_EQ(plan.longestFile, "C:\\LM4\\TEMP\\FILES\\" + edge);

  plan = engine::MakeRunPlan({{File("SYSTEM\\" + name)}}, Folders());
  EXPECT_EQ(plan.longestFile, "C:\\windows\\system32\\" + name + ".setupold");
  // Cyrillic names count in UTF-16 units, not bytes.
  plan = engine::MakeRunPlan({{File("Задачи\\Задача.txt")}}, Folders());
  EXPECT_EQ(plan.longestFilePath, std::string("C:\\LM4\\SETUPBAK\\").size() + 17);
}

}  // namespace
