// Runs refused before anything is changed: a member in the run's own folders (whether or
// not a TEMP was there), a volume without a file, a link or junction among the folders the
// members go to. Each shows the message naming the real cause and leaves the machine as it
// was; an installation folder that is itself a link (an administrator's junction) is fine.
#include <gtest/gtest.h>

#include "engine/descriptor.h"
#include "engine/outcome.h"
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

using Refusals = Scenario;

TEST_F(Refusals, MemberInTheRunsOwnFolderChangesNothing) {
  for (const bool tempThere : {false, true}) {
    SCOPED_TRACE(tempThere ? "TEMP there before the run" : "no TEMP before the run");
    TearDown();
    SetUp();
    UseVolumes("ownfolder");
    WriteFile(installDir + "\\UNINST\\zidid1o1_0.log", "Old|list|of|files|\r\nC:\\x\r\n");
    if (tempThere) WriteFile(installDir + "\\TEMP\\own.txt", "a file of TEMP's own");
    const Tree before = Snapshot(root);
    ExpectBox(MsgKind::Error, engine::MemberRefusedText(1, "UNINST\\zidid1o1_0.log"),
              ModalResult::OK);
    Run();
    EXPECT_EQ(engine::Outcome, engine::RunOutcome::RolledBack);
    EXPECT_TRUE(Snapshot(root) == before);
  }
}

TEST_F(Refusals, VolumeWithoutAFileIsDamagedData) {
  UseVolumes("nofiles");
  const Tree before = Snapshot(root);
  ExpectRollBackBox(1);
  Run();
  EXPECT_EQ(engine::Outcome, engine::RunOutcome::RolledBack);
  EXPECT_TRUE(Snapshot(root) == before);
}

// "_1C6" is a link to a folder elsewhere: the product would be written there and a user's
// file replaced. Nothing is written through it, here or anywhere.
TEST_F(Refusals, LinkAmongTheFoldersMembersGoToIsNeverFollowed) {
  if (!HasLinks()) GTEST_SKIP() << "links cannot be made in this build";
  UseVolumes("product");
  WriteFile(root + "\\elsewhere\\zidid1o.dll", "a user's file outside the product");
  ASSERT_TRUE(MakeFolderLink(installDir + "\\_1C6", root + "\\elsewhere"));
  const Tree before = Snapshot(root);
  ExpectBox(MsgKind::Error, engine::MemberRefusedText(1, "_1C6\\zidid1o.dll"), ModalResult::OK);
  Run();
  EXPECT_EQ(engine::Outcome, engine::RunOutcome::RolledBack);
  EXPECT_TRUE(Snapshot(root) == before);
}

TEST_F(Refusals, InstallationFolderThatIsALinkIsFine) {
  if (!HasLinks()) GTEST_SKIP() << "links cannot be made in this build";
  UseVolumes("three");
  const std::string real = root + "\\Data\\LM4";
  ASSERT_EQ(platform::ForceDirectories(root + "\\Data"), platform::FsError::None);
  ASSERT_EQ(platform::MoveFile(installDir, real), platform::FsError::None);
  ASSERT_TRUE(MakeFolderLink(installDir, real));
  toolkit::headless::SetBoxHandler([](const toolkit::headless::BoxInfo&) {
    return toolkit::headless::BoxAnswer(ModalResult::OK);
  });
  Run();
  EXPECT_EQ(engine::Outcome, engine::RunOutcome::Installed);
  EXPECT_EQ(ReadFile(real + "\\Two\\2.txt"), MemberText("second volume"));
}

}  // namespace
}  // namespace engine_test
