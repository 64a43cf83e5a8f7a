// The run journal's file: every kind of record comes back as written, whatever its path
// holds; only what reached the disk is read (nothing before Flush); a journal cut short or
// damaged anywhere gives the records before the damage and says so, never a crash; a
// journal of another version is left alone.
#include "engine/journal.h"

#include <gtest/gtest.h>

#include "tests/engine/scenario.h"

namespace engine_test {
namespace {

using engine::JournalContents;
using engine::JournalRecord;
using Kind = JournalRecord::Kind;

const JournalRecord kRecords[] = {
    {Kind::InstallDir, "C:\\Program Files\\LM4", ""},
    {Kind::Staging, "C:\\Program Files\\LM4\\TEMP", ""},
    {Kind::Folder, "C:\\Program Files\\LM4\\Задачи 100%", ""},
    {Kind::NewFile, "C:\\Program Files\\LM4\\a b\\c\td.txt", ""},
    {Kind::ReplacedFile, "C:\\Program Files\\LM4\\LM4Res.exe", ""},
    {Kind::NewSystemFile, "C:\\windows\\system32\\x.dll", ""},
    {Kind::ReplacedSystemFile, "C:\\windows\\system32\\y.dll", ""},
    {Kind::NewKey, "zid\\Shell\\Open\\command", ""},
    {Kind::KeyValue, "zid", "Задание \"ZI\" %1"},
    {Kind::KeyValue, ".abc", ""},
    {Kind::KeyNoValue, "abc\\Shell", ""},
    {Kind::NewLink, "C:\\Menu\\ZI did 1O\\Info.lnk", ""},
    {Kind::ReplacedLink, "C:\\LM4\\UNINST\\u.lnk", "4C0000000114020000"},
    {Kind::Commit, "C:\\LM4\\UNINST\\zidid1o1_0.log", ""},
    {Kind::Abandon, "C:\\LM4\\SETUPRUN.JNL", ""},
};

std::string Written(const std::string& path, size_t upTo = SIZE_MAX) {
  auto writer = engine::JournalWriter::Create(path, nullptr);
  EXPECT_TRUE(writer);
  size_t n = 0;
  for (const JournalRecord& r : kRecords) {
    if (n++ == upTo) break;
    writer->Add(r.kind, r.path, r.data);
  }
  EXPECT_TRUE(writer->Flush());
  writer->Close();
  return *ReadFile(path);
}

TEST(Journal, EveryRecordComesBackAsWritten) {
  const std::string root = PrepareMachine();
  platform::ForceDirectories(root + "\\j");
  const std::string path = root + "\\j\\SETUPRUN.JNL";
  const std::string bytes = Written(path);
  EXPECT_TRUE(bytes.starts_with("SETUP-JOURNAL 1\r\n"));
  const JournalContents read = engine::ReadJournal(path);
  EXPECT_EQ(read.state, JournalContents::State::Read);
  EXPECT_EQ(read.version, engine::kJournalVersion);
  ASSERT_EQ(read.records.size(), std::size(kRecords));
  for (size_t i = 0; i < read.records.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read.records[i].kind, kRecords[i].kind);
    EXPECT_EQ(read.records[i].path, kRecords[i].path);
    EXPECT_EQ(read.records[i].data, kRecords[i].data);
  }
  ReleaseMachine(root);
}

TEST(Journal, NothingReachesTheFileBeforeFlush) {
  const std::string root = PrepareMachine();
  const std::string path = root + "\\SETUPRUN.JNL";
  auto writer = engine::JournalWriter::Create(path, nullptr);
  ASSERT_TRUE(writer);
  EXPECT_EQ(writer->Flushes(), 1);  // the version line
  writer->Add(Kind::NewFile, "C:\\x");
  EXPECT_EQ(engine::ReadJournal(path).records.size(), 0u);
  ASSERT_TRUE(writer->Flush());
  EXPECT_EQ(writer->Flushes(), 2);
  EXPECT_EQ(engine::ReadJournal(path).records.size(), 1u);
  writer.reset();
  ReleaseMachine(root);
}

// Cut at every byte and damaged at every byte: the records before the damage, never one
// that was not written, and the journal said to be damaged.
TEST(Journal, CutOrDamagedAnywhereGivesTheRecordsBeforeTheDamage) {
  const std::string root = PrepareMachine();
  const std::string path = root + "\\SETUPRUN.JNL";
  const std::string bytes = Written(path);
  const size_t versionLine = bytes.find('\n') + 1;
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    const JournalContents read = engine::ParseJournal(bytes.substr(0, cut));
    if (cut < versionLine) {
      EXPECT_EQ(read.state, JournalContents::State::Unreadable);
      continue;
    }
    // Whole lines before the cut are read; the cut line is not.
    size_t lines = 0;
    for (size_t i = versionLine; i < cut; ++i) lines += bytes[i] == '\n';
    EXPECT_EQ(read.records.size(), lines);
    const bool atLineEnd = bytes[cut - 1] == '\n';
    EXPECT_EQ(read.state, atLineEnd ? JournalContents::State::Read : JournalContents::State::Damaged);
  }
  for (size_t at = versionLine; at < bytes.size(); ++at) {
    if (bytes[at] == '\r' || bytes[at] == '\n') continue;
    SCOPED_TRACE("damaged at " + std::to_string(at));
    std::string damaged = bytes;
    damaged[at] ^= 0x01;
    const JournalContents read = engine::ParseJournal(damaged);
    size_t lines = 0;
    for (size_t i = versionLine; i < at; ++i) lines += bytes[i] == '\n';
    EXPECT_EQ(read.state, JournalContents::State::Damaged);
    EXPECT_EQ(read.records.size(), lines);
  }
  ReleaseMachine(root);
}

TEST(Journal, OtherVersionsAndOtherFilesAreNotRead) {
  EXPECT_EQ(engine::ParseJournal("SETUP-JOURNAL 2\r\n").state, JournalContents::State::UnknownVersion);
  EXPECT_EQ(engine::ParseJournal("SETUP-JOURNAL 2\r\n").version, 2);
  EXPECT_EQ(engine::ParseJournal("").state, JournalContents::State::Unreadable);
  EXPECT_EQ(engine::ParseJournal("[Main]\r\nAutoRun=1\r\n").state, JournalContents::State::Unreadable);
  EXPECT_EQ(engine::ParseJournal("SETUP-JOURNAL \r\n").state, JournalContents::State::Unreadable);
  EXPECT_EQ(engine::ParseJournal(std::string("SETUP-JOURNAL 1\r\n\0\0\0\0", 21)).state,
            JournalContents::State::Damaged);
  EXPECT_EQ(engine::ReadJournal("C:\\no such journal").state, JournalContents::State::Unreadable);
}

}  // namespace
}  // namespace engine_test
