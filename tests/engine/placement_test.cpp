// Placement in whole runs: the skip list, system files replaced only by newer ones,
// preserved files, and a target held open by another program, answered "Повтор" once it is
// released or "Далее".
#include <gtest/gtest.h>

#include "archive/unzipper.h"
#include "engine/decisions.h"
#include "engine/descriptor.h"
#include "engine/outcome.h"
#include "platform/platform.h"
#include "tests/engine/scenario.h"
#include "toolkit/headless/driver.h"

namespace engine_test {
namespace {

using engine::Descriptor;
using toolkit::ModalResult;
using toolkit::MsgKind;
using toolkit::headless::BoxAnswer;
using toolkit::headless::BoxInfo;
using toolkit::headless::ExpectBox;

// The product name in the form the box texts use; every expected text below is built from it, so
// the boxes must match it character for character.
const std::string kProduct = "задачника ZI did 1O";
const std::string kGroupSentence = "Ярлыки " + kProduct +
                                   " помещены в группу \"ZI did 1O\" раздела \"Программы\" "
                                   "меню \"Пуск\".";
// The exact text of the information box that ends a run without problems; ExpectBox compares it
// whole, so a change in a space or in the \r\n line break fails every test that uses it.
const std::string kSuccess = "Установка " + kProduct + " успешно завершена.\r\n" + kGroupSentence;
// The closing advice of a report after problems; the held-file test appends it after the list of
// files not updated.
const std::string kAdvice =
    "Из-за указанных проблем задачник ZI did 1O может работать не вполне корректно.\r\n"
    "Рекомендуется перезагрузить компьютер и повторно выполнить установку " +
    kProduct + ".";

// The time stored for a member, as the extracted file carries it.
int64_t MemberTime(const std::string& volume, const std::string& fullName) {
  // Opens the volume and scans its members for an exact full name, then turns the member's DOS
  // date and time into Unix seconds, the form SetLastWriteTime and GetLastWriteTime use here.
  archive::TUnZipper zip;
  zip.SetZipName(volume);
  zip.OpenArchive();
  for (int i = 0; i < zip.Count(); ++i) {
    if (zip.FullName(i) == fullName) return *platform::DosToUnixTime(zip.Member(i).DateTime);
  }
  // A name not found fails the test but still returns 0, so the caller goes on with times counted
  // from zero.
  ADD_FAILURE() << fullName << " is not in " << volume;
  return 0;
}

std::vector<std::string> UninstallEntries(const std::string& installDir) {
  // No uninstall log gives an empty list, so a later Listed check reads as false instead of
  // failing on a missing file.
  const auto bytes = ReadFile(installDir + "\\UNINST\\zidid1o1_0.log");
  return bytes ? engine::UninstallLines(*bytes) : std::vector<std::string>{};
}

// Matches whole lines exactly, case included; that is why the preserved-file test looks for the
// member's lower-case spelling.
bool Listed(const std::vector<std::string>& lines, const std::string& path) {
  return std::find(lines.begin(), lines.end(), path) != lines.end();
}

using Placement = Scenario;

TEST_F(Placement, SkippedFolderIsNotPlaced) {
  UseVolumes("product");
  // With DELPHI7 skipped, its folder, its file's uninstall entry and any created-folder record
  // naming it must all be absent, while other folders are still placed and listed.
  Descriptor.SkipList->push_back("DELPHI7");
  ExpectBox(MsgKind::Information, kSuccess, ModalResult::OK);
  Run();
  EXPECT_EQ(engine::Outcome, engine::RunOutcome::Installed);
  EXPECT_FALSE(platform::DirectoryExists(installDir + "\\DELPHI7"));
  EXPECT_FALSE(platform::DirectoryExists(installDir + "\\TEMP"));
  const auto lines = UninstallEntries(installDir);
  EXPECT_FALSE(Listed(lines, installDir + "\\DELPHI7\\unit.pas"));
  EXPECT_TRUE(Listed(lines, installDir + "\\ZIdid1O\\readme.txt"));
  for (int i = 0; i < Descriptor.CreatedDirCount; ++i)
    EXPECT_EQ(Descriptor.CreatedDirs[i].find("DELPHI7"), std::string::npos);
}

// Members of one file name from different folders share no staged copy: a read-only one of a
// skipped folder does not stand in the way of the others.
TEST_F(Placement, MembersOfOneNameInSeveralFoldersAllReachTheirPlaces) {
  UseVolumes("samename");
  Descriptor.SkipList->push_back("SKIPPED");
  ExpectBox(MsgKind::Information, kSuccess, ModalResult::OK);
  Run();
  EXPECT_EQ(engine::Outcome, engine::RunOutcome::Installed);
  EXPECT_EQ(ReadFile(installDir + "\\One\\same.txt"), MemberText("One, same name"));
  EXPECT_EQ(ReadFile(installDir + "\\Two\\same.txt"), MemberText("Two, same name"));
  EXPECT_FALSE(platform::DirectoryExists(installDir + "\\Skipped"));
  EXPECT_FALSE(platform::DirectoryExists(installDir + "\\TEMP"));
}

TEST_F(Placement, SystemFileIsReplacedOnlyByANewerOne) {
  // existingAge is subtracted from the member's time: "older" gives memberTime - 2, so the member
  // is newer and replaces the file; "equal" gives memberTime and "newer" memberTime + 2, and both
  // keep the file.
  const struct {
    const char* name;
    int64_t existingAge;  // seconds the existing file is older than the member
    bool replaced;
  } cases[] = {
      {"older", 2, true},
      {"equal", 0, false},
      {"newer", -2, false},
      {"missing", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts on a fresh machine, so a file placed by the case before is not present.
    TearDown();
    SetUp();
    UseVolumes("product");
    const int64_t memberTime = MemberTime(Volume(1), "SYSTEM\\zidid1o.ocx");
    const std::string target = systemDir + "\\zidid1o.ocx";
    // In the "missing" case nothing is written, so the member is simply placed and existingAge
    // never reaches the file.
    if (std::string(c.name) != "missing") {
      WriteFile(target, "installed control");
      ASSERT_EQ(platform::SetLastWriteTime(target, memberTime - c.existingAge),
                platform::FsError::None);
    }
    ExpectBox(MsgKind::Information, kSuccess, ModalResult::OK);
    Run();
    EXPECT_EQ(engine::Outcome, engine::RunOutcome::Installed);
    EXPECT_EQ(ReadFile(target), c.replaced ? MemberText("system control") : "installed control");
    // A replaced file carries the member's time, while a kept file keeps the time it was given,
    // e.g. memberTime + 2 for "newer".
    EXPECT_EQ(platform::GetLastWriteTime(target),
              c.replaced ? memberTime : memberTime - c.existingAge);
    // Never in the uninstall list, and the staging folder took the file that stayed.
    EXPECT_FALSE(Listed(UninstallEntries(installDir), target));
    EXPECT_FALSE(platform::DirectoryExists(installDir + "\\TEMP"));
    EXPECT_FALSE(platform::DirectoryExists(installDir + "\\SETUPBAK"));
  }
}

TEST_F(Placement, PreservedFileKeepsItsContents) {
  UseVolumes("product");
  // Counting one preserved file makes the first entry of the descriptor's preserved list apply.
  Descriptor.PreservedFileCount = 1;  // LM4TEACH.INI
  const std::string ini = installDir + "\\LM4TEACH.INI";
  WriteFile(ini, "[Teacher] mine=1");
  // A fixed, known time shows the file was left untouched, which a check of its contents alone
  // could miss.
  ASSERT_EQ(platform::SetLastWriteTime(ini, 1000000000), platform::FsError::None);
  ExpectBox(MsgKind::Information, kSuccess, ModalResult::OK);
  Run();
  EXPECT_EQ(ReadFile(ini), "[Teacher] mine=1");
  EXPECT_EQ(platform::GetLastWriteTime(ini), 1000000000);
  // Recorded all the same (under the member's spelling); the one in Docs is not preserved.
  const auto lines = UninstallEntries(installDir);
  EXPECT_TRUE(Listed(lines, installDir + "\\lm4teach.ini"));
  // Only the file in the installation folder's root is preserved; the file of the same name in
  // Docs is replaced.
  EXPECT_EQ(ReadFile(installDir + "\\Docs\\LM4TEACH.INI"), MemberText("[Docs] new=1"));
}

TEST_F(Placement, PreservedFileThatIsMissingIsCreated) {
  UseVolumes("product");
  Descriptor.PreservedFileCount = 1;
  ExpectBox(MsgKind::Information, kSuccess, ModalResult::OK);
  Run();
  EXPECT_EQ(ReadFile(installDir + "\\lm4teach.ini"), MemberText("[Teacher] new=1"));
}

TEST_F(Placement, HeldFileIsRetriedUntilReleasedOrGivenUp) {
  for (const bool giveUp : {false, true}) {
    SCOPED_TRACE(giveUp ? "Далее" : "Повтор after the release");
    TearDown();
    SetUp();
    UseVolumes("product");
    const std::string target = installDir + "\\ZIdid1O\\ZIdid1O.chm";
    WriteFile(target, "the help file of an earlier installation");
    HeldFile held(target);
    int retryBoxes = 0;
    std::string report;
    // Warning boxes are the retry boxes; any other box is the final report, whose text is kept for
    // the checks below.
    toolkit::headless::SetBoxHandler([&](const BoxInfo& box) -> BoxAnswer {
      if (box.kind == MsgKind::Warning) {
        EXPECT_EQ(box.text, engine::RetryBoxText(target));
        EXPECT_EQ(box.buttons, unsigned(toolkit::mbRetry | toolkit::mbNext));
        // The first "Повтор" comes while the file is still held: the box comes again.
        if (++retryBoxes == 1) return ModalResult::Retry;
        if (giveUp) return ModalResult::Next;
        // The file is released before "Повтор" is answered, so the next attempt finds it free.
        held.Release();
        return ModalResult::Retry;
      }
      report = box.text;
      return ModalResult::OK;
    });
    Run();
    EXPECT_EQ(retryBoxes, 2);
    const auto lines = UninstallEntries(installDir);
    if (giveUp) {
      EXPECT_EQ(engine::Outcome, engine::RunOutcome::InstalledWithProblems);
      EXPECT_EQ(report, "Установка " + kProduct + " завершена.\r\n" + kGroupSentence +
                            "\r\nНе удалось обновить следующие файлы: \r\n\"" + target + "\".\r\n" +
                            kAdvice);
      // The release comes before the read, so the earlier contents can be read.
      held.Release();
      EXPECT_EQ(ReadFile(target), "the help file of an earlier installation");
      // A file that was given up is kept out of the uninstall list, so uninstalling does not
      // remove the earlier installation's copy.
      EXPECT_FALSE(Listed(lines, target));
    } else {
      EXPECT_EQ(engine::Outcome, engine::RunOutcome::Installed);
      EXPECT_EQ(report, kSuccess);
      EXPECT_EQ(ReadFile(target), MemberText("the help file of ZI did 1O"));
      EXPECT_TRUE(Listed(lines, target));
    }
    EXPECT_FALSE(platform::DirectoryExists(installDir + "\\SETUPBAK"));
    EXPECT_FALSE(platform::DirectoryExists(installDir + "\\TEMP"));
  }
}

}  // namespace
}  // namespace engine_test
