// The extraction component: property writers, selection and totals, the events of a run,
// destination folders, overwrite decisions, CRC and password verdicts, refused members,
// aborting, and spanned sets with their volume handler.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "archive/unzipper.h"
#include "decode/unzip_errors.h"
#include "platform/exceptions.h"
#include "platform/platform.h"
#include "support.h"
#include "toolkit/headless/driver.h"

namespace {

using archive::TUnZipper;
using archive_test::BuildZip;
using archive_test::Member;
namespace headless = toolkit::headless;

// Each test starts from a freshly reset headless driver and must end with every queued box or
// dialog answered. Use then aims the shared zipper_ at an archive written into the temporary
// folder.
class Component : public ::testing::Test {
 protected:
  // Reset clears the queued answers and the record of shown boxes from an earlier test, so
  // ShownBoxes sizes and ExpectBox queues start empty.
  void SetUp() override { headless::Reset(); }
  // Any ExpectBox or ExpectDialog that the test queued but the code never consumed fails the test
  // here.
  void TearDown() override { EXPECT_TRUE(headless::UnmetExpectations().empty()); }
  // Writes the archive and points the component at it, extracting into out\.
  void Use(const std::string& bytes) {
    zipPath_ = dir_.File("test.zip");
    archive_test::WriteFile(zipPath_, bytes);
    // The path holds no '?', so no open-file dialog is raised here, unlike the names in
    // DialogsOfTheWriters.
    zipper_.SetZipName(zipPath_);
    zipper_.SetDestDir(Out());
    // Always lets a rerun replace files without a box. DoAll selects every member whatever
    // FilesList holds. RecreateDirs keeps the member folders, so out mirrors the archive tree.
    zipper_.OverwriteMode = archive::Always;
    zipper_.RecreateDirs = true;
    zipper_.DoAll = true;
  }
  std::string Out() const { return dir_.File("out"); }
  archive_test::TempDir dir_;
  std::string zipPath_;
  TUnZipper zipper_;
};

// Three files of 5, 7 and 11 bytes (23 in all) and a folder entry doc/ with no data; the totals
// and percentages expected below are built from these sizes.
std::vector<Member> SmallArchive() {
  return {{"a.txt", "aaaaa"}, {"doc/", ""}, {"doc/b.txt", "bbbbbbb"}, {"doc/c.dat", "ccccccccccc"}};
}

TEST_F(Component, PropertyDefaultsAndWriters) {
  TUnZipper z;
  // LoadedRestoresTheVersionAndTheVolumeHandler shows that a written version is not kept, so 217
  // is the only value to expect.
  EXPECT_EQ(z.ThisVersion(), 217);
  EXPECT_EQ(z.SortMode, archive::ByNone);
  EXPECT_EQ(z.OverwriteMode, archive::Prompt);
  EXPECT_FALSE(z.RecreateDirs);
  EXPECT_FALSE(z.DoAll);
  EXPECT_TRUE(z.DoProcessMessages);
  EXPECT_TRUE(z.RetainAttributes);
  EXPECT_TRUE(z.VerifyDiskLabels());
  EXPECT_EQ(z.IncompleteZipMode, archive::izAssumeMulti);
  // SetDestDir drops one trailing backslash, even from a drive root, while SetRootDir adds one to
  // a non-empty value and leaves an empty one empty.
  z.SetDestDir("C:\\");
  EXPECT_EQ(z.DestDir(), "C:");
  z.SetDestDir("D:\\Work\\");
  EXPECT_EQ(z.DestDir(), "D:\\Work");
  z.SetRootDir("data");
  EXPECT_EQ(z.RootDir(), "data\\");
  z.SetRootDir("");
  EXPECT_EQ(z.RootDir(), "");
}

TEST_F(Component, DialogsOfTheWriters) {
  TUnZipper z;
  // A '?' in the name raises the open-file dialog; nullopt answers it as a cancel, which throws
  // EUserCanceled and leaves ZipName empty.
  headless::ExpectDialog(headless::BoxType::OpenFile, std::nullopt);
  try {
    z.SetZipName("C:\\x\\?");
    FAIL() << "no exception";
  } catch (const decode::EUserCanceled& e) {
    EXPECT_STREQ(e.what(), "User canceled setting zip file name.");
  }
  EXPECT_EQ(z.ZipName(), "");
  // A file chosen in the dialog replaces the requested name as a whole.
  headless::ExpectDialog(headless::BoxType::OpenFile, "C:\\chosen.zip");
  z.SetZipName("?");
  EXPECT_EQ(z.ZipName(), "C:\\chosen.zip");
  EXPECT_EQ(headless::ShownBoxes().back().caption, "Open a Zip File");

  // Setting a known folder first shows that a cancelled folder dialog keeps the previous
  // destination rather than clearing it.
  z.SetDestDir("D:\\keep");
  headless::ExpectDialog(headless::BoxType::BrowseFolder, std::nullopt);
  try {
    z.SetDestDir("?");
    FAIL() << "no exception";
  } catch (const decode::EUserCanceled& e) {
    EXPECT_STREQ(e.what(), "User canceled Set Desination Directory");
  }
  EXPECT_EQ(z.DestDir(), "D:\\keep");
}

TEST_F(Component, DefaultVolumeHandler) {
  TUnZipper z;
  std::string name = "C:\\backup\\backup.zip";
  // In the default span mode the handler swaps the extension for the three-digit volume number:
  // backup.zip asked for volume 3 becomes backup.003.
  z.DefaultNextDisk(z, 3, name);  // numbered files
  EXPECT_EQ(name, "C:\\backup\\backup.003");
  // In span mode 1 a confirmation box is shown. OK leaves the name as it was and leaves the
  // hourglass cursor set; Cancel empties the name, which RefusedVolumeEndsTheReading treats as a
  // refusal.
  z.SetSpanMode(1);  // removable disks: the user is asked to insert the disk
  headless::ExpectBox(toolkit::MsgKind::Confirmation, "Please insert disk 3 of the multi-disk set.",
                      toolkit::ModalResult::OK);
  z.DefaultNextDisk(z, 3, name);
  EXPECT_EQ(name, "C:\\backup\\backup.003");
  EXPECT_EQ(headless::CurrentCursor(), toolkit::Cursor::HourGlass);
  headless::ExpectBox(toolkit::MsgKind::Confirmation, "Please insert disk 4 of the multi-disk set.",
                      toolkit::ModalResult::Cancel);
  z.DefaultNextDisk(z, 4, name);
  EXPECT_EQ(name, "");
}

TEST_F(Component, OwnedByAnotherComponent) {
  toolkit::TComponent owner(nullptr);
  auto* z = new TUnZipper(&owner);  // the owner destroys it
  z->Name = "UnZipper1";
  EXPECT_EQ(z->Owner(), &owner);
  // Giving the component a Name is what lets the owner find it by that name.
  EXPECT_EQ(owner.FindComponent("UnZipper1"), z);
  TUnZipper alone;
  EXPECT_EQ(alone.Owner(), nullptr);
}

TEST_F(Component, LoadedRestoresTheVersionAndTheVolumeHandler) {
  struct Case {
    const char* what;
    bool ownHandler;
    const char* asked;  // the name the handler gives for volume 3
  };
  const Case cases[] = {
      {"no handler loaded", false, "C:\\backup\\backup.003"},
      {"a handler loaded", true, "C:\\own.zip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TUnZipper z;
    // While csLoading is set, SetThisVersion(300) is ignored. Loaded must clear the flag and leave
    // the version at 217.
    z.ComponentState = toolkit::csLoading;
    z.SetThisVersion(300);
    EXPECT_EQ(z.ThisVersion(), 217);
    // With the handler cleared, the first case shows that Loaded installs the default handler,
    // which gives backup.003. The second case shows that a handler set before Loaded is kept.
    z.OnGetNextDisk = nullptr;
    if (c.ownHandler)
      z.OnGetNextDisk = [](TUnZipper&, int, std::string& name) { name = "C:\\own.zip"; };
    z.Loaded();
    EXPECT_FALSE(z.Loading());
    EXPECT_EQ(z.ThisVersion(), 217);
    ASSERT_TRUE(z.OnGetNextDisk);
    std::string name = "C:\\backup\\backup.zip";
    z.OnGetNextDisk(z, 3, name);
    EXPECT_EQ(name, c.asked);
  }
}

// While csDesigning is set, SetZipName only stores the text: no dialog even for '?', and the open
// catalogue and stream survive a different or empty name. Once the flag is cleared, a change of
// name forgets both.
TEST_F(Component, WhileDesignedTheNameIsOnlyStored) {
  Use(BuildZip(SmallArchive()).bytes);
  zipper_.OpenArchive();
  ASSERT_EQ(zipper_.Count(), 4);
  // The box count taken here proves that none of the names below raised a dialog.
  size_t boxes = headless::ShownBoxes().size();
  zipper_.ComponentState |= toolkit::csDesigning;
  for (const char* name : {"C:\\x\\?", "C:\\other.zip", ""}) {
    SCOPED_TRACE(name);
    zipper_.SetZipName(name);  // no dialog, and the archive is not forgotten
    EXPECT_EQ(zipper_.ZipName(), name);
    EXPECT_EQ(zipper_.Count(), 4);
    EXPECT_NE(zipper_.ArchiveStream(), nullptr);
  }
  EXPECT_EQ(headless::ShownBoxes().size(), boxes);
  // The complement is taken over unsigned so that only the designing bit is cleared.
  zipper_.ComponentState &= ~static_cast<unsigned>(toolkit::csDesigning);
  zipper_.SetZipName(zipPath_);
  EXPECT_EQ(zipper_.Count(), 0);
  EXPECT_EQ(zipper_.ArchiveStream(), nullptr);
}

TEST_F(Component, RefusedVolumeEndsTheReading) {
  archive_test::BuiltZip zip = BuildZip({{"a", "1"}});
  // Offsets 4 and 6 of the end-of-central-directory record hold this disk's number and the disk
  // where the directory starts, both zero-based in the zip format.
  archive_test::PutU16(zip.bytes, zip.endOffset + 4, 1);  // this is disk 2 ...
  archive_test::PutU16(zip.bytes, zip.endOffset + 6, 0);  // ... the directory is on disk 1
  Use(zip.bytes);
  // The handler is asked for volume 1, the disk holding the directory. Clearing the name refuses
  // it, so UnZip throws and no catalogue is kept.
  zipper_.OnGetNextDisk = [](TUnZipper&, int volume, std::string& name) {
    EXPECT_EQ(volume, 1);
    name.clear();
  };
  try {
    zipper_.UnZip();
    FAIL() << "no exception";
  } catch (const decode::EUserCanceled& e) {
    EXPECT_STREQ(e.what(), "User canceled loading new disk.");
  }
  EXPECT_EQ(zipper_.Count(), 0);
}

// Names are compared without regard to ASCII letter case: the upper-case path keeps the catalogue
// and stream, while a different file forgets both.
TEST_F(Component, NameInOtherCaseKeepsTheCatalogue) {
  Use(BuildZip(SmallArchive()).bytes);
  EXPECT_EQ(zipper_.Count(), 0);  // nothing is read before UnZip
  zipper_.OpenArchive();
  EXPECT_EQ(zipper_.Count(), 4);
  zipper_.SetZipName(platform::AsciiUpper(zipPath_));
  EXPECT_EQ(zipper_.Count(), 4);
  EXPECT_NE(zipper_.ArchiveStream(), nullptr);
  zipper_.SetZipName(dir_.File("other.zip"));
  EXPECT_EQ(zipper_.Count(), 0);
  EXPECT_EQ(zipper_.ArchiveStream(), nullptr);
}

TEST_F(Component, SelectionAndTotals) {
  struct Case {
    const char* what;
    bool doAll, recreateDirs, stopNow;
    std::vector<std::string> filesList;
    int numFiles;
    int64_t totalBytes;
    int result;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {"all members", true, false, false, {}, 3, 23, 3, {"a.txt", "b.txt", "c.dat"}},
      {"all members with their folders",
       true,
       true,
       false,
       {},
       4,
       23,
       4,
       {"a.txt", "doc\\b.txt", "doc\\c.dat"}},
      {"nothing chosen", false, true, false, {}, 0, 0, 0, {}},
      {"by pattern", false, true, false, {"*.txt"}, 2, 12, 2, {"a.txt", "doc\\b.txt"}},
      {"pattern in other letter case",
       false,
       false,
       false,
       {"DOC\\*"},
       2,
       18,
       2,
       {"b.txt", "c.dat"}},
      {"first matching line wins",
       false,
       true,
       false,
       {"x", "*.dat", "*"},
       4,
       23,
       4,
       {"a.txt", "doc\\b.txt", "doc\\c.dat"}},
      {"stopped in the info event", true, true, true, {}, 4, 23, 4, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    archive_test::TempDir dir;
    TUnZipper z;
    archive_test::WriteFile(dir.File("t.zip"), BuildZip(SmallArchive()).bytes);
    z.SetZipName(dir.File("t.zip"));
    z.SetDestDir(dir.File("out"));
    z.DoAll = c.doAll;
    z.RecreateDirs = c.recreateDirs;
    z.FilesList = c.filesList;
    z.OverwriteMode = archive::Always;
    int infoCount = 0;
    // The info event fires once, before anything is written, with the selection's count and byte
    // total. stopNow arrives false; setting it true ends the run with nothing written, though
    // UnZip still returns the selected count.
    z.OnStartUnZipInfo = [&](TUnZipper&, int numFiles, int64_t totalBytes, bool& stopNow) {
      ++infoCount;
      EXPECT_EQ(numFiles, c.numFiles);
      EXPECT_EQ(totalBytes, c.totalBytes);
      EXPECT_FALSE(stopNow);
      stopNow = c.stopNow;
    };
    EXPECT_EQ(z.UnZip(), c.result);
    EXPECT_EQ(infoCount, 1);
    EXPECT_EQ(archive_test::ListTree(dir.File("out")), c.files);
  }
}

// The folder member (index 1) gets a start event but no end event. Targets are the destination
// joined to the member name in backslashes, and the folder keeps its trailing backslash.
TEST_F(Component, EventsOfARun) {
  Use(BuildZip(SmallArchive()).bytes);
  std::vector<std::string> log;
  std::vector<int> totals;
  zipper_.OnStartUnZip = [&](TUnZipper& sender, int index, const std::string& name, bool&) {
    EXPECT_EQ(&sender, &zipper_);
    log.push_back("start " + std::to_string(index) + " " + name);
  };
  zipper_.OnEndUnZip = [&](TUnZipper&, int index, const std::string& name) {
    log.push_back("end " + std::to_string(index) + " " + name);
    // The end event fires only after the file is complete, so its size on disk already equals the
    // recorded uncompressed size.
    EXPECT_EQ(archive_test::ReadFile(name)->size(),
              static_cast<size_t>(zipper_.Member(index).UncompressedSize));
  };
  zipper_.OnTotalPercentDone = [&](TUnZipper&, int percent) { totals.push_back(percent); };
  EXPECT_EQ(zipper_.UnZip(), 4);
  std::string out = Out();
  EXPECT_EQ(log, (std::vector<std::string>{
                     "start 0 " + out + "\\a.txt", "end 0 " + out + "\\a.txt",
                     "start 1 " + out + "\\doc\\", "start 2 " + out + "\\doc\\b.txt",
                     "end 2 " + out + "\\doc\\b.txt", "start 3 " + out + "\\doc\\c.dat",
                     "end 3 " + out + "\\doc\\c.dat"}));
  // The total percentage is reported once per file from the running byte count and rounded, not
  // truncated: 5*100/23 is 21.7, which gives 22.
  EXPECT_EQ(totals, (std::vector<int>{22, 52, 100}));  // 5, 12 and 23 of 23 bytes
  EXPECT_EQ(*archive_test::ReadFile(out + "\\doc\\c.dat"), "ccccccccccc");
  EXPECT_EQ(zipper_.Count(), 4);  // the catalogue survives the run
  // The stream is closed after the run even though the catalogue is kept.
  EXPECT_EQ(zipper_.ArchiveStream(), nullptr);
}

// RootDir strips a matching leading folder without regard to case, so DATA/sub/f.txt becomes
// sub\f.txt. With a destination set, a drive letter or leading slash is dropped; with an empty
// destination, C:/abs/f.txt keeps its drive and is written to C:\abs\f.txt.
TEST_F(Component, DestinationFolders) {
  struct Case {
    const char* rootDir;
    const char* member;
    const char* destDir;
    const char* target;
  };
  const Case cases[] = {
      {"data\\", "DATA/sub/f.txt", "C:\\out", "C:\\out\\sub\\f.txt"},
      {"data\\", "data/f.txt", "C:\\out", "C:\\out\\f.txt"},
      {"", "C:/abs/f.txt", "D:\\out", "D:\\out\\abs\\f.txt"},
      {"", "C:/abs/f.txt", "", "C:\\abs\\f.txt"},
      {"", "/abs/f.txt", "D:\\out", "D:\\out\\abs\\f.txt"},
      {"", "f.txt", "D:\\out", "D:\\out\\f.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    archive_test::TempDir dir;
    archive_test::WriteFile(dir.File("t.zip"), BuildZip({{c.member, "x"}}).bytes);
    TUnZipper z;
    z.TestOnly = true;  // the paths only: nothing is created
    z.SetZipName(dir.File("t.zip"));
    z.SetDestDir(c.destDir);
    z.SetRootDir(c.rootDir);
    z.RecreateDirs = true;
    z.DoAll = true;
    std::string target;
    z.OnStartUnZip = [&](TUnZipper&, int, const std::string& name, bool&) { target = name; };
    EXPECT_EQ(z.UnZip(), 1);
    EXPECT_EQ(target, c.target);
  }
}

// The bad member is decoded and its CRC compared. OnBadCRC receives the computed value, the stored
// value and the index; the written file is then deleted and left out of the count, so only
// good.txt remains.
TEST_F(Component, BadCrcDeletesTheFile) {
  Member bad{"bad.txt", "data"};
  bad.crc = 0x12345678;
  Use(BuildZip({bad, {"good.txt", "ok"}}).bytes);
  uint32_t calc = 0, stored = 0;
  zipper_.OnBadCRC = [&](TUnZipper&, uint32_t c, uint32_t s, int index) {
    calc = c;
    stored = s;
    EXPECT_EQ(index, 0);
  };
  EXPECT_EQ(zipper_.UnZip(), 1);
  EXPECT_EQ(calc, archive_test::Crc32("data"));
  EXPECT_EQ(stored, 0x12345678u);
  EXPECT_EQ(archive_test::ListTree(Out()), (std::vector<std::string>{"good.txt"}));
}

// The data runs to 40000 bytes while the record promises 100. The member is abandoned with no
// percent events, no end event, no file and no count.
TEST_F(Component, OutputBeyondTheRecordedSizeIsNeverWritten) {
  Member liar{"liar.txt", std::string(40000, 'x')};
  liar.uncompressedSize = 100;
  Use(BuildZip({liar}).bytes);
  bool endFired = false;
  int64_t seen = 0;
  zipper_.OnEndUnZip = [&](TUnZipper&, int, const std::string&) { endFired = true; };
  zipper_.OnStartUnZip = [&](TUnZipper&, int, const std::string&, bool&) {};
  zipper_.OnFilePercentDone = [&](TUnZipper&, int) { ++seen; };
  EXPECT_EQ(zipper_.UnZip(), 0);
  EXPECT_FALSE(endFired);
  EXPECT_EQ(seen, 0);
  EXPECT_TRUE(archive_test::ListTree(Out()).empty());
}

// The skipping event is given the member name a.txt, not the target path. Never skips silently
// with srNoOverwrite. Prompt with no handler shows the File Exists Alert box, and No also skips
// with srNoOverwrite.
TEST_F(Component, OverwriteDecisions) {
  Use(BuildZip({{"a.txt", "new"}}).bytes);
  platform::ForceDirectories(Out());
  archive_test::WriteFile(Out() + "\\a.txt", "old");
  std::vector<archive::TSkipReason> skipped;
  zipper_.OnSkippingFile = [&](TUnZipper&, archive::TSkipReason reason, const std::string& name,
                               int) {
    skipped.push_back(reason);
    EXPECT_EQ(name, "a.txt");
  };

  zipper_.OverwriteMode = archive::Never;
  EXPECT_EQ(zipper_.UnZip(), 0);
  EXPECT_EQ(*archive_test::ReadFile(Out() + "\\a.txt"), "old");

  zipper_.OverwriteMode = archive::Prompt;
  headless::ExpectBox("File Exists Alert", "Replace existing file a.txt?",
                      toolkit::ModalResult::No);
  EXPECT_EQ(zipper_.UnZip(), 0);
  EXPECT_EQ(*archive_test::ReadFile(Out() + "\\a.txt"), "old");
  EXPECT_EQ(skipped,
            (std::vector<archive::TSkipReason>{archive::srNoOverwrite, archive::srNoOverwrite}));

  std::string renamed = Out() + "\\renamed.txt";
  std::string ended;
  // Once a prompt handler is set, no box is queued. The handler receives overWriteIt as false, may
  // set it true and may redirect the target. The end event reports the new name, and a.txt is left
  // untouched.
  zipper_.OnPromptForOverwrite = [&](TUnZipper&, bool& overWriteIt, int, std::string& name) {
    EXPECT_FALSE(overWriteIt);
    overWriteIt = true;
    name = renamed;
  };
  zipper_.OnEndUnZip = [&](TUnZipper&, int, const std::string& name) { ended = name; };
  EXPECT_EQ(zipper_.UnZip(), 1);
  EXPECT_EQ(ended, renamed);
  EXPECT_EQ(*archive_test::ReadFile(renamed), "new");
  EXPECT_EQ(*archive_test::ReadFile(Out() + "\\a.txt"), "old");
}

TEST_F(Component, SkipInStartEventKeepsTheFormerFile) {
  Use(BuildZip({{"a.txt", "new"}}).bytes);
  platform::ForceDirectories(Out());
  archive_test::WriteFile(Out() + "\\a.txt", "old");
  // A skip set in the start event bypasses both writing and the end event.
  zipper_.OnStartUnZip = [&](TUnZipper&, int, const std::string&, bool& skip) { skip = true; };
  bool ended = false;
  zipper_.OnEndUnZip = [&](TUnZipper&, int, const std::string&) { ended = true; };
  EXPECT_EQ(zipper_.UnZip(), 1);  // the count is not lowered for a skip
  EXPECT_FALSE(ended);
  EXPECT_EQ(*archive_test::ReadFile(Out() + "\\a.txt"), "old");
}

// A method without a decoder is refused before anything is written, whatever its CRC says
// (an empty output would match a recorded CRC of 0).
TEST_F(Component, UnknownMethod) {
  Member empty{"empty.bin", "zz"};
  empty.method = 9;
  empty.crc = 0;
  Member other{"other.bin", "zz"};
  other.method = 7;
  Use(BuildZip({empty, other}).bytes);
  // Each refused member shows its own error box, so two answers are queued in order; TearDown
  // fails if either is left unused.
  headless::ExpectBox("Zip Error", "Unknown Compression Method", toolkit::ModalResult::OK);
  headless::ExpectBox("Zip Error", "Unknown Compression Method", toolkit::ModalResult::OK);
  std::vector<archive::TSkipReason> reasons;
  zipper_.OnSkippingFile = [&](TUnZipper&, archive::TSkipReason reason, const std::string&, int) {
    reasons.push_back(reason);
  };
  EXPECT_EQ(zipper_.UnZip(), 0);
  EXPECT_EQ(reasons, (std::vector<archive::TSkipReason>{archive::srUnsupportedMethod,
                                                        archive::srUnsupportedMethod}));
  EXPECT_EQ(archive_test::ListTree(Out()), (std::vector<std::string>{}));
}

// Names that would write outside the destination folder, or that Windows would not treat as
// plain files, are refused one by one; the other members are extracted.
TEST_F(Component, UnsafeNamesAreRefused) {
  const char* unsafe[] = {
      "../evil.txt", "a/../../evil.txt", "..\\evil.txt", "a/.../evil.txt",  "CON",
      "aux.txt",     "dir/lpt1.log",     "Com9",         "file.txt:stream", "bad\x01name.txt",
      "what?.txt"};
  std::vector<Member> members;
  for (const char* name : unsafe) members.push_back({name, "evil"});
  members.push_back({"good/ok.txt", "fine"});
  // Rooted and drive-relative names are not refused: the leading slash and the c: are dropped and
  // the rest is written under out.
  members.push_back({"/rooted/ok.txt", "fine"});
  members.push_back({"c:drive-relative/ok.txt", "fine"});
  Use(BuildZip(members).bytes);
  std::vector<std::string> refused;
  zipper_.OnSkippingFile = [&](TUnZipper&, archive::TSkipReason reason, const std::string& name,
                               int) {
    EXPECT_EQ(reason, archive::srUnsafeName);
    refused.push_back(name);
  };
  EXPECT_EQ(zipper_.UnZip(), 3);
  EXPECT_EQ(refused.size(), std::size(unsafe));
  // Listing the whole temporary folder, not only out, shows that no refused name wrote anything
  // beside or above the destination.
  EXPECT_EQ(archive_test::ListTree(dir_.path()),
            (std::vector<std::string>{"out\\drive-relative\\ok.txt", "out\\good\\ok.txt",
                                      "out\\rooted\\ok.txt", "test.zip"}));
}

TEST_F(Component, OverlappingMembersAreRefusedBeforeWriting) {
  // Three records; the first one's data runs over the second member's local header.
  archive_test::BuiltZip zip = BuildZip({{"a", "1111"}, {"b", "2222"}, {"c", "3333"}});
  // Offset 20 of a central directory record is the compressed size in the zip format. At 40 bytes,
  // member a's data range covers the local header that follows it, so a alone is refused while b
  // and c are still written.
  archive_test::PutU32(zip.bytes, zip.centralOffsets[0] + 20, 40);  // compressed size
  Use(zip.bytes);
  std::vector<std::string> refused;
  zipper_.OnSkippingFile = [&](TUnZipper&, archive::TSkipReason reason, const std::string& name,
                               int) {
    EXPECT_EQ(reason, archive::srOverlappingData);
    refused.push_back(name);
  };
  EXPECT_EQ(zipper_.UnZip(), 2);
  EXPECT_EQ(refused, (std::vector<std::string>{"a"}));
  EXPECT_EQ(archive_test::ListTree(Out()), (std::vector<std::string>{"b", "c"}));
}

TEST_F(Component, AbortRequestedDuringARun) {
  // A deflated member (made by Info-ZIP zip): its input blocks check for the request.
  std::optional<std::string> plain =
      archive_test::ReadFile(archive_test::MadeArchivesDir() + "\\plain.zip");
  // Without the Info-ZIP made archive there is no deflated member whose input blocks check the
  // request, so the test is skipped rather than failed.
  if (!plain) GTEST_SKIP() << "Info-ZIP archives were not made";
  Use(*plain);
  zipper_.OnStartUnZip = [&](TUnZipper& z, int, const std::string&, bool&) {
    // The request set in the start event makes the run throw EUserCanceled. The flag is cleared
    // afterwards, so the next run is not aborted at once.
    z.AbortRequested = true;
  };
  try {
    zipper_.UnZip();
    FAIL() << "no exception";
  } catch (const decode::EUserCanceled& e) {
    EXPECT_STREQ(e.what(), "User Aborted Operation");
  }
  EXPECT_FALSE(zipper_.AbortRequested);
}

}  // namespace
