// Spanned sets on removable disks: the volume label of the disk in the drive must end in
// the number of the volume asked for, otherwise the disk prompt comes again. The drive is a
// removable drive of the POSIX sandbox, whose label the test changes as a person would
// change disks, so this suite is built natively only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/unzipper.h"
#include "platform/platform.h"
#include "platform/posix/sandbox.h"
#include "support.h"
#include "toolkit/headless/driver.h"

namespace {

using archive::TUnZipper;
using platform::DriveType;
namespace headless = toolkit::headless;

class RemovableDisks : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    host_ = platform::WindowsToHostPath(dir_.path());
    archive_test::WriteFile(dir_.File("set.zip"), "PK");
    Insert("BLANK");
  }
  void TearDown() override {
    platform::posix::MapDrive('A', "");
    EXPECT_TRUE(headless::UnmetExpectations().empty());
  }
  // Puts a disk with this label in drive A:.
  void Insert(const std::string& label) {
    platform::posix::MapDrive('A', host_, DriveType::Removable, label);
  }
  archive_test::TempDir dir_;
  std::string host_;
};

TEST_F(RemovableDisks, LabelMustEndInTheVolumeNumber) {
  struct Case {
    const char* label;
    bool matches;  // for volume 3
  };
  const Case cases[] = {
      {"BACKUP003", true},     {"003", true},         {"BACKUP001", false},
      {"BACKUP03", false},     {"", false},           {"BACKUP0030", false},
      {"ABCDEFGH003XY", true},  // only the first 11 characters count
      {"BACKUP_003_X", false},
  };
  TUnZipper z;
  z.SetZipName("A:\\set.zip");
  z.SetSpanMode(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Insert(c.label);
    EXPECT_EQ(z.LabelMatches(3), c.matches);
  }
  z.SetSpanMode(2);  // numbered files: no label is looked at
  Insert("BACKUP001");
  EXPECT_TRUE(z.LabelMatches(3));
}

TEST_F(RemovableDisks, WrongDiskIsAskedForAgain) {
  struct Case {
    const char* what;
    bool verify;
    std::vector<std::string> disks;  // the disk inserted at each prompt
  };
  const Case cases[] = {
      {"two wrong disks, then the right one", true, {"BACKUP001", "NOLABEL", "BACKUP003"}},
      {"the right disk at once", true, {"BACKUP003"}},
      {"labels not verified", false, {"BACKUP001"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    headless::Reset();
    Insert("BLANK");
    TUnZipper z;
    z.SetZipName("A:\\set.zip");
    z.SetSpanMode(1);
    z.SetVerifyDiskLabels(c.verify);
    size_t prompt = 0;
    // The person at the drive changes the disk, then confirms the default prompt.
    z.OnGetNextDisk = [&](TUnZipper& sender, int volume, std::string& name) {
      ASSERT_LT(prompt, c.disks.size());
      Insert(c.disks[prompt++]);
      sender.DefaultNextDisk(sender, volume, name);
    };
    for (size_t i = 0; i < c.disks.size(); ++i)
      headless::ExpectBox(toolkit::MsgKind::Confirmation,
                          "Please insert disk 3 of the multi-disk set.", toolkit::ModalResult::OK);
    EXPECT_NE(z.OpenDisk(3), nullptr);
    EXPECT_EQ(prompt, c.disks.size());
    EXPECT_EQ(z.CurrentDisk(), 2);
    EXPECT_EQ(z.ZipName(), "A:\\set.zip");
    EXPECT_TRUE(headless::UnmetExpectations().empty());
  }
}

TEST_F(RemovableDisks, CancelledPromptRefusesTheVolume) {
  TUnZipper z;
  z.SetZipName("A:\\set.zip");
  z.SetSpanMode(1);
  Insert("BACKUP001");
  headless::ExpectBox(toolkit::MsgKind::Confirmation, "Please insert disk 3 of the multi-disk set.",
                      toolkit::ModalResult::OK);
  headless::ExpectBox(toolkit::MsgKind::Confirmation, "Please insert disk 3 of the multi-disk set.",
                      toolkit::ModalResult::Cancel);
  try {
    z.OpenDisk(3);
    FAIL() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "User canceled loading new disk.");
  }
}

}  // namespace
