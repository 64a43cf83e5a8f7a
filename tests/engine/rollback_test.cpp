// Runs that fail end in the rollback: a damaged volume or member anywhere, a wrong password,
// a missing volume, working folders that cannot be made, an uninstall list that cannot be
// written. Each shows the message naming the volume and leaves the installation folder as
// it was before, byte for byte: replaced files back, read-only members gone, the files of
// an existing TEMP untouched. Only the system files placed before the failure stay.
#include <gtest/gtest.h>

#include "archive/unzipper.h"
#include "engine/decisions.h"
#include "engine/descriptor.h"
#include "engine/outcome.h"
#include "engine/runchecks.h"
#include "engine/texts.h"
#include "platform/platform.h"
#include "tests/engine/scenario.h"
#include "toolkit/headless/driver.h"

namespace engine_test {
namespace {

using engine::Descriptor;
using toolkit::ModalResult;
using toolkit::MsgKind;
using toolkit::headless::ExpectBox;

// ---- Damage done to a copied volume ----

void Overwrite(const std::string& volume) {
  std::string garbage;
  while (garbage.size() < 4000) garbage += "this is not an archive; ";
  WriteFile(volume, garbage);
}

void Truncate(const std::string& volume) {
  WriteFile(volume, ReadFile(volume)->substr(0, 200));
}

// Changes one byte of the data of member `index` (after its encryption header).
void DamageMember(const std::string& volume, int index) {
  uint32_t offset = 0;
  int32_t size = 0;
  {
    archive::TUnZipper zip;
    zip.SetZipName(volume);
    zip.OpenArchive();
    offset = zip.Member(index).RelOffset;
    size = zip.Member(index).CompressedSize;
  }
  std::string bytes = *ReadFile(volume);
  const auto u16 = [&](size_t at) {
    return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8;
  };
  const size_t data = offset + 30 + u16(offset + 26) + u16(offset + 28);
  ASSERT_GT(size, 12);
  bytes[data + 12 + (size - 12) / 2] ^= 0x5A;
  WriteFile(volume, bytes);
}

using RollBack = Scenario;

// An earlier installation and things of their own in the installation folder: a file the
// run replaces (read-only), the uninstall list and its shortcut, a TEMP folder with files, a
// preserved file, the path of an extra uninstall entry, empty folders the run also makes.
void MakeEarlierInstallation(const std::string& installDir) {
  ASSERT_EQ(platform::ForceDirectories(installDir + "\\_1C6"), platform::FsError::None);
  ASSERT_EQ(platform::ForceDirectories(installDir + "\\ZIdid1O"), platform::FsError::None);
  WriteFile(installDir + "\\UNINST\\ZIdid1OUninstall.lnk", "the earlier uninstall shortcut");
  WriteFile(installDir + "\\One\\1.txt", "earlier version, read-only");
  ASSERT_EQ(platform::SetAttributes(installDir + "\\One\\1.txt", platform::kAttrReadOnly),
            platform::FsError::None);
  WriteFile(installDir + "\\UNINST\\zidid1o1_0.log", "Old|list|of|files|\r\nC:\\x\r\n");
  WriteFile(installDir + "\\TEMP\\own.txt", "a file of TEMP's own");
  WriteFile(installDir + "\\TEMP\\sub\\deep.txt", "another");
  WriteFile(installDir + "\\lm4teach.ini", "[Teacher] mine=1");
  WriteFile(installDir + "\\TEACHER\\a", "an extra path of the uninstall list");
}

TEST_F(RollBack, AnyFailedVolumeOrMemberLeavesTheFolderAsItWas) {
  const struct {
    const char* name;
    const char* set;
    void (*damage)(RollBack& test);
    int volume;  // named in the message
  } cases[] = {
      {"second volume is not an archive", "three", [](RollBack& t) { Overwrite(t.Volume(2)); }, 2},
      {"middle member of the second volume", "three",
       [](RollBack& t) { DamageMember(t.Volume(2), 1); }, 2},
      {"first member of the first volume", "three",
       [](RollBack& t) { DamageMember(t.Volume(1), 0); }, 1},
      {"last member of the last volume", "three", [](RollBack& t) { DamageMember(t.Volume(3), 0); },
       3},
      {"third volume cut short", "three", [](RollBack& t) { Truncate(t.Volume(3)); }, 3},
      {"third volume missing", "three",
       [](RollBack& t) { ASSERT_EQ(platform::DeleteFile(t.Volume(3)), platform::FsError::None); },
       3},
      {"wrong password", "three", [](RollBack&) { Descriptor.ArchivePassword = "0000"; }, 1},
      {"member after replaced, read-only and system files", "product",
       [](RollBack& t) { DamageMember(t.Volume(1), 9); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    UseVolumes(c.set);
    MakeEarlierInstallation(installDir);
    Descriptor.PreservedFileCount = 1;
    Descriptor.UninstallExtraCount = 2;
    c.damage(*this);
    const Tree before = Snapshot(installDir);
    ExpectRollBackBox(c.volume);
    Run();
    EXPECT_EQ(engine::Outcome, engine::RunOutcome::RolledBack);
    const Tree after = Snapshot(installDir);
    EXPECT_EQ(Paths(after), Paths(before));
    EXPECT_TRUE(after == before);
    EXPECT_FALSE(window->Completed);
    if (std::string(c.set) == "product") {
      // The system file placed before the damaged member stays.
      EXPECT_EQ(ReadFile(systemDir + "\\zidid1o.ocx"), MemberText("system control"));
      EXPECT_FALSE(platform::DirectoryExists(systemDir + "\\sub"));
    }
    EXPECT_FALSE(platform::DirectoryExists(groupDir));
  }
}

// A member that fails without a word (here: its event not listened to) is still found out:
// the volume reported fewer members than its catalogue has files.
TEST_F(RollBack, SilentlyFailedMemberIsFoundByTheCount) {
  UseVolumes("three");
  DamageMember(Volume(2), 2);
  Tree before = Snapshot(installDir);
  ExpectRollBackBox(2);
  Run([](engine::TInstF3& w) {
    w.UnZipper1->OnBadPassword = nullptr;
    w.UnZipper1->OnSkippingFile = nullptr;
  });
  EXPECT_EQ(engine::Outcome, engine::RunOutcome::RolledBack);
  EXPECT_TRUE(Snapshot(installDir) == before);  // UNINST too, which the run made, has gone
}

// The placement checks a member's path again before moving anything.
TEST_F(RollBack, MemberPathLeavingItsFolderIsNeverPlaced) {
  UseVolumes("three");
  engine::TInstF3& w = CreateProgressWindow();
  w.PrepareRun();
  WriteFile(w.StageDir + "\\..\\..\\evil.txt", "would land beside the installation folder");
  const Tree before = Snapshot(root + "\\Program Files");
  EXPECT_THROW(w.PlaceFile("..\\..\\evil.txt"), platform::Exception);
  EXPECT_THROW(w.PlaceFile("SYSTEM\\..\\..\\evil.txt"), platform::Exception);
  EXPECT_TRUE(Snapshot(root + "\\Program Files") == before);
  EXPECT_EQ(w.UninstallList.size(), 1u);
}

// A successful run stages inside an existing TEMP in a folder of its own, and removes only
// that.
TEST_F(RollBack, ExistingTempIsLeftAsItWasByACompletedRun) {
  UseVolumes("three");
  WriteFile(installDir + "\\TEMP\\own.txt", "a file of TEMP's own");
  WriteFile(installDir + "\\TEMP\\SETUP1\\theirs.txt", "another setup's staging folder");
  const Tree before = Snapshot(installDir + "\\TEMP");
  toolkit::headless::SetBoxHandler([](const toolkit::headless::BoxInfo&) {
    return toolkit::headless::BoxAnswer(ModalResult::OK);
  });
  Run();
  EXPECT_EQ(engine::Outcome, engine::RunOutcome::Installed);
  EXPECT_EQ(window->StageDir, installDir + "\\TEMP\\SETUP2");
  EXPECT_TRUE(Snapshot(installDir + "\\TEMP") == before);
}

// Working folders that cannot be made end the run with a message naming the folder and
// the system's reason, the rollback, the end of the program, never a window left open.
TEST_F(RollBack, WorkingFolderThatCannotBeMade) {
  const struct {
    const char* blocked;  // a file in its place
    const char* folder;   // the folder the message names
    platform::FsError reason;
  } cases[] = {
      {"UNINST", "UNINST", platform::FsError::AlreadyExists},
      {"TEMP", "TEMP\\SETUP1", platform::FsError::PathNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blocked);
    TearDown();
    SetUp();
    UseVolumes("three");
    WriteFile(installDir + "\\" + c.blocked, "a file where the folder would go");
    const Tree before = Snapshot(installDir);
    ExpectBox(MsgKind::Error, engine::CannotMakeFolderText(installDir + "\\" + c.folder, c.reason),
              ModalResult::OK);
    Run();
    EXPECT_EQ(engine::Outcome, engine::RunOutcome::RolledBack);
    EXPECT_FALSE(window->Visible());
    EXPECT_TRUE(Snapshot(installDir) == before);
  }
}

// The completion's last step fails: the message says so, naming the list; the shortcuts,
// file types and program group made so far go, and the uninstall shortcut the run rewrote
// is as it was.
TEST_F(RollBack, UninstallListThatCannotBeWritten) {
  UseVolumes("product");
  MakeEarlierInstallation(installDir);
  const std::string list = installDir + "\\UNINST\\zidid1o1_0.log";
  ASSERT_EQ(platform::DeleteFile(list), platform::FsError::None);
  ASSERT_EQ(platform::ForceDirectories(list), platform::FsError::None);  // a folder in the way
  Descriptor.FileExtCount = 1;
  Descriptor.FileExts[0] = {"zidtest", "%InstallDir%", "VI4Diroz.exe", "a test file type", 0};
  const Tree before = Snapshot(installDir);
  std::string shown;
  toolkit::headless::SetBoxHandler([&](const toolkit::headless::BoxInfo& box) {
    shown = box.text;
    return toolkit::headless::BoxAnswer(ModalResult::OK);
  });
  Run();
  EXPECT_EQ(engine::Outcome, engine::RunOutcome::RolledBack);
  EXPECT_TRUE(shown.starts_with("Не удалось завершить установку задачника ZI did 1O: не записан "
                                "список файлов \"" + list + "\" ("))
      << shown;
  EXPECT_EQ(Paths(Snapshot(installDir)), Paths(before));
  EXPECT_TRUE(Snapshot(installDir) == before);
  EXPECT_FALSE(platform::DirectoryExists(groupDir));
  EXPECT_FALSE(platform::RegClassesRootKeyExists(".zidtest"));
  EXPECT_FALSE(platform::RegClassesRootKeyExists("zidtest"));
}

// The backup folder that cannot be made ends the run once, naming it, rather than asking
// about every file it would have held.
TEST_F(RollBack, BackupFolderThatCannotBeMadeIsTriedOnce) {
  UseVolumes("product");
  MakeEarlierInstallation(installDir);
  for (const char* name : {"ZIdid1O\\readme.txt", "ZIdid1O\\ZIdid1O.chm", "_1C6\\zidid1o.dll"})
    WriteFile(installDir + "\\" + name, "earlier");
  const Tree before = Snapshot(installDir);
  const std::string blocked = installDir + "\\lm4teach.ini\\SETUPBAK";  // below a file
  ExpectBox(MsgKind::Error,
            engine::CannotMakeFolderText(blocked, platform::FsError::PathNotFound),
            ModalResult::OK);
  Run([&](engine::TInstF3& w) {
    w.Folders = engine::ChooseRunFolders(installDir, systemDir);
    w.Folders.backupDir = blocked;
  });
  EXPECT_EQ(engine::Outcome, engine::RunOutcome::RolledBack);
  EXPECT_TRUE(Snapshot(installDir) == before);
}

}  // namespace
}  // namespace engine_test
