// Recovery from a journal, step by step, in the states a killed run or a killed recovery
// leaves: each file, key, shortcut and folder goes back to what it was (or, for a run that
// had committed, to what the run made), every step can be done twice, and nothing is done
// through a link or junction. The whole of it, killed at every operation of a real run, is
// the kill harness's (tests/app/native/kill_sweep.py); these are the states it may miss.
#include "engine/recovery.h"

#include <gtest/gtest.h>

#include "engine/descriptor.h"
#include "engine/journal.h"
#include "engine/ownnames.h"
#include "platform/platform.h"
#include "tests/engine/scenario.h"

namespace engine_test {
namespace {

using engine::RecoveryResult;
using Kind = engine::JournalRecord::Kind;

class Recovery : public Scenario {
 protected:
  std::string Journal() const { return installDir + "\\SETUPRUN.JNL"; }
  std::string Backups() const { return installDir + "\\SETUPBAK"; }

  // A journal of a run into installDir with `records` after its first ones.
  void WriteJournal(const std::vector<engine::JournalRecord>& records) {
    auto writer = engine::JournalWriter::Create(Journal(), nullptr);
    ASSERT_TRUE(writer);
    writer->Add(Kind::InstallDir, installDir);
    writer->Add(Kind::Staging, installDir + "\\TEMP");
    writer->Add(Kind::Backups, Backups());
    for (const auto& r : records) writer->Add(r.kind, r.path, r.data);
    ASSERT_TRUE(writer->Flush());
  }

  // Recovers twice: a recovery stopped after any step is simply run again, so the second
  // must find nothing left to do and change nothing.
  RecoveryResult RecoverTwice() {
    const RecoveryResult first = engine::RecoverRun(Journal());
    if (first.outcome == RecoveryResult::Outcome::Failed) return first;
    EXPECT_FALSE(platform::FileExists(Journal()));
    const Tree after = Snapshot(root);
    // The journal as a recovery stopped at its very end would have left it (a run being
    // undone carries the mark that it never counts as committed).
    auto again = journal_;
    if (first.outcome == RecoveryResult::Outcome::RolledBack) again.push_back({Kind::Abandon, Journal(), ""});
    WriteJournal(again);
    engine::RecoverRun(Journal());
    EXPECT_TRUE(Snapshot(root) == after);
    return first;
  }

  void Record(Kind kind, const std::string& path, const std::string& data = {}) {
    journal_.push_back({kind, path, data});
  }
  void Save() { WriteJournal(journal_); }

  std::vector<engine::JournalRecord> journal_;
};

// Each replaced or new file of the installation folder in each state a kill leaves.
TEST_F(Recovery, FilesGoBackWhateverTheMomentOfTheKill) {
  const std::string lm4res = installDir + "\\LM4Res.exe";       // replaced, backup waiting
  const std::string notMoved = installDir + "\\LM4Load.exe";    // replaced, never moved aside
  const std::string emptyPlace = installDir + "\\ZIdid1O\\a.txt";  // backup back half-way
  const std::string fresh = installDir + "\\ZIdid1O\\new.txt";   // new, placed
  const std::string notYet = installDir + "\\ZIdid1O\\later.txt";  // new, not placed yet
  WriteFile(lm4res, "new LM4Res");
  WriteFile(Backups() + "\\LM4Res.exe", "earlier LM4Res");
  WriteFile(Backups() + "\\ZIdid1O\\a.txt", "earlier a");
  WriteFile(fresh, "new file");
  WriteFile(installDir + "\\TEMP\\ZIdid1O\\staged.txt", "half written");
  Record(Kind::Folder, installDir + "\\ZIdid1O");
  Record(Kind::ReplacedFile, lm4res);
  Record(Kind::ReplacedFile, notMoved);
  Record(Kind::ReplacedFile, emptyPlace);
  Record(Kind::NewFile, fresh);
  Record(Kind::NewFile, notYet);
  Save();
  const RecoveryResult result = RecoverTwice();
  EXPECT_EQ(result.outcome, RecoveryResult::Outcome::RolledBack);
  EXPECT_EQ(ReadFile(lm4res), "earlier LM4Res");
  EXPECT_EQ(ReadFile(notMoved), "base LM4Load.exe");
  EXPECT_EQ(ReadFile(emptyPlace), "earlier a");  // its folder, which it needs, stays
  EXPECT_FALSE(platform::FileExists(fresh));
  EXPECT_FALSE(platform::DirectoryExists(installDir + "\\TEMP"));
  EXPECT_FALSE(platform::DirectoryExists(Backups()));
}

TEST_F(Recovery, SystemFilesThatArrivedStayAndTheEarlierOnesGo) {
  const std::string placed = systemDir + "\\placed.dll";  // new in place, earlier beside
  const std::string between = systemDir + "\\between.dll";  // earlier aside, new not yet in
  const std::string copying = systemDir + "\\copying.dll";  // the copy was being made
  WriteFile(placed, "new");
  WriteFile(placed + ".setupold", "earlier");
  WriteFile(between + ".setupold", "earlier between");
  WriteFile(between + ".setupnew", "new between");
  WriteFile(copying, "earlier copying");
  WriteFile(copying + ".setupnew", "new, cut sh");
  Record(Kind::ReplacedSystemFile, placed);
  Record(Kind::ReplacedSystemFile, between);
  Record(Kind::ReplacedSystemFile, copying);
  Save();
  EXPECT_EQ(RecoverTwice().outcome, RecoveryResult::Outcome::RolledBack);
  EXPECT_EQ(ReadFile(placed), "new");
  EXPECT_EQ(ReadFile(between), "earlier between");
  EXPECT_EQ(ReadFile(copying), "earlier copying");
  for (const std::string& f : {placed, between, copying}) {
    EXPECT_FALSE(platform::FileExists(f + ".setupold")) << f;
    EXPECT_FALSE(platform::FileExists(f + ".setupnew")) << f;
  }
}

TEST_F(Recovery, KeysShortcutsAndFoldersOfTheRunGoAndEarlierOnesComeBack) {
  platform::RegWriteClassesRootDefault("zid", "earlier description");
  platform::RegWriteClassesRootDefault("zid\\Shell", "");
  platform::RegDeleteClassesRootDefault("zid\\Shell");
  // What the run wrote.
  platform::RegWriteClassesRootDefault(".zid", "zid");
  platform::RegWriteClassesRootDefault("zid", "Задание ZI did 1O");
  platform::RegWriteClassesRootDefault("zid\\Shell", "Open");
  platform::RegWriteClassesRootDefault("zid\\Shell\\Open", "Open");
  const std::string earlierLink = installDir + "\\UNINST\\ZIdid1OUninstall.lnk";
  WriteFile(earlierLink, "the run's shortcut");
  WriteFile(groupDir + "\\Info.lnk", "a new shortcut");
  WriteFile(groupDir + "\\mine.txt", "a user's file in a folder the run made");
  Record(Kind::NewKey, ".zid");
  Record(Kind::KeyValue, "zid", "earlier description");
  Record(Kind::KeyNoValue, "zid\\Shell");
  Record(Kind::NewKey, "zid\\Shell\\Open");
  Record(Kind::Folder, groupDir);
  Record(Kind::Folder, installDir + "\\UNINST");
  Record(Kind::NewLink, groupDir + "\\Info.lnk");
  Record(Kind::ReplacedLink, earlierLink,
         "1000000000:" + engine::HexOf("the earlier shortcut\r\n\x01\xFF"));
  Save();
  EXPECT_EQ(RecoverTwice().outcome, RecoveryResult::Outcome::RolledBack);
  EXPECT_FALSE(platform::RegClassesRootKeyExists(".zid"));
  EXPECT_EQ(platform::RegReadClassesRoot("zid", ""), "earlier description");
  EXPECT_TRUE(platform::RegClassesRootKeyExists("zid\\Shell"));
  EXPECT_EQ(platform::RegReadClassesRoot("zid\\Shell", ""), std::nullopt);
  EXPECT_FALSE(platform::RegClassesRootKeyExists("zid\\Shell\\Open"));
  EXPECT_EQ(ReadFile(earlierLink), "the earlier shortcut\r\n\x01\xFF");
  EXPECT_EQ(platform::GetLastWriteTime(earlierLink), 1000000000);
  EXPECT_FALSE(platform::FileExists(groupDir + "\\Info.lnk"));
  EXPECT_TRUE(platform::DirectoryExists(groupDir));  // not empty: the user's file stays
  EXPECT_TRUE(platform::DirectoryExists(installDir + "\\UNINST"));
  // The registry is the machine's (under Wine, the prefix's): what the test made goes.
  platform::RegDeleteClassesRootKey("zid\\Shell");
  platform::RegDeleteClassesRootKey("zid");
}

// After its list took its place, the run is finished rather than undone; before (the list's
// new copy still there) it is undone, and marked so that it never counts as committed.
TEST_F(Recovery, CommittedRunIsFinished) {
  const std::string list = installDir + "\\UNINST\\zidid1o1_0.log";
  for (const bool listReplaced : {true, false}) {
    SCOPED_TRACE(listReplaced ? "list replaced" : "list's new copy still there");
    journal_.clear();
    WriteFile(installDir + "\\LM4Res.exe", "new LM4Res");
    WriteFile(Backups() + "\\LM4Res.exe", "earlier LM4Res");
    WriteFile(list, "the list");
    if (!listReplaced) WriteFile(list + ".new", "the new list");
    Record(Kind::ReplacedFile, installDir + "\\LM4Res.exe");
    Record(Kind::Commit, list);
    Save();
    const RecoveryResult result = RecoverTwice();
    EXPECT_EQ(result.outcome, listReplaced ? RecoveryResult::Outcome::RolledForward
                                           : RecoveryResult::Outcome::RolledBack);
    EXPECT_EQ(ReadFile(installDir + "\\LM4Res.exe"), listReplaced ? "new LM4Res" : "earlier LM4Res");
    EXPECT_FALSE(platform::DirectoryExists(Backups()));
    EXPECT_FALSE(platform::FileExists(list + ".new"));
    EXPECT_EQ(ReadFile(list), "the list");
  }
}

// Between the kill and the recovery a link was put where a folder of the run was: nothing
// is deleted or moved through it; the journal stays and says what is left.
TEST_F(Recovery, NothingIsDoneThroughALink) {
  if (!HasLinks()) GTEST_SKIP() << "links cannot be made on this system";
  WriteFile(root + "\\elsewhere\\readme.txt", "a user's file outside");
  WriteFile(Backups() + "\\ZIdid1O\\readme.txt", "earlier readme");
  ASSERT_TRUE(MakeFolderLink(installDir + "\\ZIdid1O", root + "\\elsewhere"));
  Record(Kind::ReplacedFile, installDir + "\\ZIdid1O\\readme.txt");
  Record(Kind::NewFile, installDir + "\\ZIdid1O\\readme.txt");
  Save();
  const RecoveryResult result = engine::RecoverRun(Journal());
  EXPECT_EQ(result.outcome, RecoveryResult::Outcome::Failed);
  EXPECT_EQ(result.failedPaths, std::vector<std::string>{installDir + "\\ZIdid1O\\readme.txt"});
  EXPECT_EQ(ReadFile(root + "\\elsewhere\\readme.txt"), "a user's file outside");
  EXPECT_TRUE(platform::FileExists(Journal()));
  EXPECT_EQ(ReadFile(Backups() + "\\ZIdid1O\\readme.txt"), "earlier readme");
}

TEST_F(Recovery, DamagedJournalUndoesWhatItProvesAndOtherVersionsAreLeftAlone) {
  WriteFile(installDir + "\\proved.txt", "placed");
  WriteFile(installDir + "\\unproved.txt", "placed too");
  Record(Kind::NewFile, installDir + "\\proved.txt");
  Record(Kind::NewFile, installDir + "\\unproved.txt");
  Save();
  std::string bytes = *ReadFile(Journal());
  bytes[bytes.size() - 5] ^= 0x20;  // the last record's line
  WriteFile(Journal(), bytes);
  RecoveryResult result = engine::RecoverRun(Journal());
  EXPECT_EQ(result.outcome, RecoveryResult::Outcome::RolledBack);
  EXPECT_TRUE(result.damagedJournal);
  EXPECT_FALSE(platform::FileExists(installDir + "\\proved.txt"));
  EXPECT_TRUE(platform::FileExists(installDir + "\\unproved.txt"));

  WriteFile(Journal(), "SETUP-JOURNAL 7\r\n00000000 new-file C:\\x\r\n");
  result = engine::RecoverRun(Journal());
  EXPECT_EQ(result.outcome, RecoveryResult::Outcome::UnknownVersion);
  EXPECT_TRUE(platform::FileExists(Journal()));
}

// At start-up the registry value finds the journal; a value whose journal is gone is
// deleted without a word.
TEST_F(Recovery, StartUpFindsTheRunThroughTheRegistry) {
  const std::string key = engine::own::SetupKey();
  const std::string value(engine::own::kPendingRunValue);
  EXPECT_EQ(engine::RecoverUnfinishedRun(), std::nullopt);
  ASSERT_TRUE(platform::RegWriteLocalMachine32(key, value, installDir + "\\gone.jnl"));
  EXPECT_EQ(engine::RecoverUnfinishedRun(), std::nullopt);
  EXPECT_EQ(platform::RegReadLocalMachine32(key, value), std::nullopt);

  WriteFile(installDir + "\\new.txt", "placed");
  Record(Kind::NewFile, installDir + "\\new.txt");
  Save();
  ASSERT_TRUE(platform::RegWriteLocalMachine32(key, value, Journal()));
  const auto result = engine::RecoverUnfinishedRun();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->outcome, RecoveryResult::Outcome::RolledBack);
  EXPECT_FALSE(platform::FileExists(installDir + "\\new.txt"));
  EXPECT_EQ(platform::RegReadLocalMachine32(key, value), std::nullopt);
}

}  // namespace
}  // namespace engine_test
