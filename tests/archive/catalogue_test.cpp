// The catalogue: end-record search, central records and names, the eight sort orders with
// their tie rules, the local-header scan, comments, indexed accessors, and malformed
// catalogues, which must end with the component's exceptions and never leave a partial
// catalogue behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "archive/unzipper.h"
#include "decode/unzip_errors.h"
#include "platform/exceptions.h"
#include "platform/platform.h"
#include "support.h"
#include "tests/fixture_archives.h"
#include "toolkit/headless/driver.h"

namespace {

using archive::TUnZipper;
using archive::TZipHeaderInfo;
using archive_test::BuildZip;
using archive_test::Member;

// Reads the catalogue of `bytes` written to a temporary file.
class Catalogue : public ::testing::Test {
 protected:
  // Each test starts from the headless toolkit's initial state.
  void SetUp() override { toolkit::headless::Reset(); }
  // Writes the bytes to a fresh file in the fixture's temporary folder, then opens and closes the
  // archive. The tests therefore inspect the catalogue that remains after the file is closed.
  // Tests that open several archives give each one its own name.
  void Open(const std::string& bytes, const std::string& name = "test.zip") {
    path_ = dir_.File(name);
    archive_test::WriteFile(path_, bytes);
    zipper_.SetZipName(path_);
    zipper_.OpenArchive();
    zipper_.CloseArchive();
  }
  // The catalogue order, which follows the zipper's SortMode at the time of opening.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 0; i < zipper_.Count(); ++i) names.push_back(zipper_.FullName(i));
    return names;
  }
  archive_test::TempDir dir_;
  std::string path_;
  TUnZipper zipper_;
};

TEST_F(Catalogue, NamesAreConvertedAndSplit) {
  Member cyrillic{"\x8F\xE0\xA8\xA2\xA5\xE2/\xE4\xA0\xA9\xAB.txt", "x"};  // CP866
  Member utf8{"\xD0\xBF\xD1\x80\xD0\xB8/\xD1\x84.txt", "x"};
  // Bit 11 (0x0800) marks the name as UTF-8, so this name is converted from UTF-8 rather than from
  // CP866.
  utf8.flags = 0x0800;
  Open(BuildZip({{"doc/readme.txt", "a"}, {"doc/", ""}, {"plain.txt", "b"}, cyrillic, utf8}).bytes);
  ASSERT_EQ(zipper_.Count(), 5);
  struct Expect {
    const char* directory;
    const char* fileName;
  };
  // Slashes become backslashes and the directory keeps its trailing backslash. A directory entry
  // such as "doc/" has an empty file name.
  const Expect expected[] = {{"doc\\", "readme.txt"},
                             {"doc\\", ""},
                             {"", "plain.txt"},
                             {"Привет\\", "файл.txt"},
                             {"при\\", "ф.txt"}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(zipper_.Member(i).Directory(), expected[i].directory);
    EXPECT_EQ(zipper_.FileName(i), expected[i].fileName);
  }
}

TEST_F(Catalogue, RecordFieldsAndDatesAsRead) {
  Member a{"a.txt", "hello"};
  // The hour field (bits 11-15) is out of range here; it reads back as hour 24, with the date bits
  // unchanged.
  a.dosDateTime = (0x5A8Cu << 16) | (31u << 11);  // hour 31
  a.externalAttributes = 0x21;
  Member b{"b.txt", "world"};
  // A valid date-time, which must come through unchanged.
  b.dosDateTime = 0x5A8C6000;
  Open(BuildZip({a, b}).bytes);
  const TZipHeaderInfo& ra = zipper_.Member(0);
  EXPECT_EQ(ra.DateTime, (0x5A8Cu << 16) | (24u << 11));
  EXPECT_EQ(ra.CRC32, archive_test::Crc32("hello"));
  EXPECT_EQ(ra.CompressedSize, 5);
  EXPECT_EQ(ra.Method, 0);
  EXPECT_EQ(ra.ExternalAttributes, 0x21u);
  // The first member's local header starts the file.
  EXPECT_EQ(ra.RelOffset, 0u);
  EXPECT_EQ(zipper_.Member(1).DateTime, 0x5A8C6000u);  // valid: bit for bit
}

TEST_F(Catalogue, EmptyArchiveAndTooShortFile) {
  Open(BuildZip({}).bytes);
  EXPECT_EQ(zipper_.Count(), 0);
  EXPECT_EQ(zipper_.ZipName(), path_);

  try {
    // 21 bytes is one less than the 22-byte end record, so no end record can fit in the file.
    Open(std::string(21, 'P'), "short.zip");
    FAIL() << "no exception";
  } catch (const decode::EIncompleteZip& e) {
    EXPECT_STREQ(e.what(), "Incomplete Zip File");
  }
  // After the failure the name is cleared and the catalogue is empty.
  EXPECT_EQ(zipper_.ZipName(), "");
  EXPECT_EQ(zipper_.Count(), 0);
}

TEST_F(Catalogue, EndRecordNearestTheEndWins) {
  // The archive comment holds a complete end record of its own claiming no members.
  std::string fake = "PK\x05\x06" + std::string(18, '\0');
  // The fake record in the comment lies nearer the end than the real one, so it is the record
  // used: no members.
  Open(BuildZip({{"a.txt", "a"}}, "xx" + fake).bytes);
  EXPECT_EQ(zipper_.Count(), 0);
  EXPECT_EQ(zipper_.EndRecord().TotalEntries, 0);

  // Here the signature in the comment has only seven bytes after it, fewer than the 18 a record
  // needs. The real record is used, and the comment is read whole.
  Open(BuildZip({{"a.txt", "a"}}, "comment with PK\x05\x06 inside").bytes, "b.zip");
  EXPECT_EQ(zipper_.Count(), 1);
  EXPECT_EQ(zipper_.ZipComment(), "comment with PK\x05\x06 inside");
}

TEST_F(Catalogue, EndRecordFurtherThan65528BytesFromTheEndIsNotFound) {
  // A 65506-byte comment plus the 22-byte record puts the record's start 65528 bytes from the end.
  // One more comment byte puts it at 65529, beyond the search.
  std::string near = BuildZip({{"a.txt", "a"}}, std::string(65506, 'c')).bytes;
  Open(near);
  EXPECT_EQ(zipper_.Count(), 1);
  std::string far = BuildZip({{"a.txt", "a"}}, std::string(65507, 'c')).bytes;
  EXPECT_THROW(Open(far, "far.zip"), decode::EIncompleteZip);
}

TEST_F(Catalogue, IncompleteModeFromTheEventScansLocalHeaders) {
  std::string bytes = BuildZip({{"a.txt", "aa"}, {"b.txt", "bb"}}).bytes;
  // The archive has no comment, so cutting 22 bytes removes exactly the end record.
  bytes.resize(bytes.size() - 22);  // no end record
  int fired = 0;
  // The event fires once when no end record is found. The mode it sets is stored back into the
  // zipper's IncompleteZipMode.
  zipper_.OnInCompleteZip = [&](TUnZipper&, archive::TIncompleteZipMode& mode) {
    ++fired;
    mode = archive::izAssumeBad;
  };
  Open(bytes);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(zipper_.IncompleteZipMode, archive::izAssumeBad);  // the property itself changed
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "b.txt"}));
  // The members come from the local-header scan. The second member is at 37: a 30-byte header, the
  // 5-byte name "a.txt" and 2 data bytes.
  EXPECT_EQ(zipper_.Member(1).RelOffset, 37u);
}

TEST_F(Catalogue, AbortDuringTheScan) {
  // No end record, and more than 10,240 bytes before the first local header: the scan
  // processes messages and finds the abort request.
  std::string bytes = std::string(30000, 'x') + BuildZip({{"a.txt", "a"}}).bytes;
  bytes.resize(bytes.size() - 22);
  zipper_.IncompleteZipMode = archive::izAssumeBad;
  // The abort is already requested before the open begins.
  zipper_.AbortRequested = true;
  try {
    Open(bytes);
    FAIL() << "no exception";
  } catch (const decode::EUserCanceled& e) {
    EXPECT_STREQ(e.what(), "User Aborted Operation");
  }
  // The cancel clears the request and leaves no catalogue.
  EXPECT_FALSE(zipper_.AbortRequested);
  EXPECT_EQ(zipper_.Count(), 0);
  // The name survives a cancel, so opening again without SetZipName reads the whole archive.
  zipper_.OpenArchive();  // read again at the next opening
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt"}));
}

TEST_F(Catalogue, PhysicalOrderWhateverTheCentralOrder) {
  archive_test::BuiltZip zip = BuildZip({{"first", "1"}, {"second", "2"}, {"third", "3"}});
  // Rebuild the central directory in reverse order.
  std::string central = zip.bytes.substr(zip.centralStart, zip.endOffset - zip.centralStart);
  std::vector<std::string> records;
  for (size_t i = 0; i < 3; ++i) {
    // Each record ends where the next begins; the last ends at the end record.
    size_t end = i + 1 < 3 ? zip.centralOffsets[i + 1] : zip.endOffset;
    records.push_back(zip.bytes.substr(zip.centralOffsets[i], end - zip.centralOffsets[i]));
  }
  std::string reversed = records[2] + records[1] + records[0];
  // The reversed records have the same total length, so the end record and its offsets stay valid.
  zip.bytes.replace(zip.centralStart, reversed.size(), reversed);
  Open(zip.bytes);
  // Names come back in the order of the local headers, not of the central records.
  EXPECT_EQ(Names(), (std::vector<std::string>{"first", "second", "third"}));
}

// Members for the sort orders: equal keys in every order, so the tie rules show.
std::vector<Member> SortMembers() {
  // The stored data is `size` bytes while the declared uncompressed size is twice that, so every
  // member has the same rate.
  auto m = [](const char* name, int size, uint32_t date) {
    Member x{name, std::string(static_cast<size_t>(size), 'x')};
    x.uncompressedSize = static_cast<uint32_t>(size * 2);
    x.dosDateTime = date;
    return x;
  };
  // The names pair up when case is ignored, two dates each appear twice, and size 30 appears
  // twice, so ties arise in most orders.
  return {m("B\\x", 10, 0x5A8C0000), m("a\\y", 30, 0x5A8D0000), m("b\\x", 20, 0x5A8C0000),
          m("A\\z", 30, 0x5A8B0000), m("c", 5, 0x5A8D0000)};
}

TEST_F(Catalogue, SortOrdersAndTheirTieRules) {
  struct Case {
    archive::TZipSortMode mode;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      // Text orders ignore A-Z case; a later equal record goes first.
      {archive::ByName, {"a\\y", "A\\z", "b\\x", "B\\x", "c"}},
      {archive::ByFileName, {"c", "b\\x", "B\\x", "a\\y", "A\\z"}},
      {archive::ByDirectoryName, {"c", "A\\z", "a\\y", "b\\x", "B\\x"}},
      // Newest first, and largest first, equal keys in arrival order.
      {archive::ByDate, {"a\\y", "c", "B\\x", "b\\x", "A\\z"}},
      {archive::ByCompressedSize, {"a\\y", "A\\z", "b\\x", "B\\x", "c"}},
      {archive::ByUnCompressedSize, {"a\\y", "A\\z", "b\\x", "B\\x", "c"}},
      // All rates are 50: a later record goes first.
      {archive::ByRate, {"c", "A\\z", "b\\x", "a\\y", "B\\x"}},
      {archive::ByNone, {"B\\x", "a\\y", "b\\x", "A\\z", "c"}},
  };
  std::string bytes = BuildZip(SortMembers()).bytes;
  // Example of the text tie rule in ByName: "b\x" (third in the archive) precedes the equal "B\x"
  // (first).
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    zipper_.SortMode = c.mode;
    // Every mode gets its own file, so each iteration reads a fresh archive.
    Open(bytes, "sort" + std::to_string(static_cast<int>(c.mode)) + ".zip");
    EXPECT_EQ(Names(), c.names);
  }
}

// Building a sorted list in one sort gives exactly the order of adding records one by one.
// A set of two numbered volumes: set.001 holds the members and the start of the central
// directory, set.002 the rest of the directory and the end record. The records continue
// behind a whole record, behind the signature alone, and inside the fixed part of a record.
TEST_F(Catalogue, CentralDirectoryContinuedOnTheNextVolume) {
  const std::vector<Member> members = {
      {"one.txt", "first member"}, {"dir/two.txt", "second"}, {"three.bin", "3333333"}};
  archive_test::BuiltZip zip = BuildZip(members);
  struct Case {
    const char* what;
    size_t split;  // where volume 1 ends
  };
  const Case cases[] = {
      {"behind record 1", zip.centralOffsets[1]},
      {"behind the signature of record 2", zip.centralOffsets[1] + 4},
      {"inside the fixed part of record 3", zip.centralOffsets[2] + 20},
      {"behind record 2", zip.centralOffsets[2]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    archive_test::TempDir dir;
    // The second volume holds everything from the split onward, so the end record sits at
    // endOffset - split within it.
    std::string second = zip.bytes.substr(c.split);
    size_t end = zip.endOffset - c.split;
    // Disk numbers in the end record count from zero, so 1 means the second volume.
    archive_test::PutU16(second, end + 4, 1);  // this is disk 2 ...
    archive_test::PutU16(second, end + 6, 0);  // ... the directory starts on disk 1
    archive_test::WriteFile(dir.File("set.001"), zip.bytes.substr(0, c.split));
    archive_test::WriteFile(dir.File("set.002"), second);
    std::vector<int> asked;
    TUnZipper z;
    // Records each volume number asked for, then lets the default naming pick the file.
    z.OnGetNextDisk = [&](TUnZipper& sender, int volume, std::string& name) {
      asked.push_back(volume);
      sender.DefaultNextDisk(sender, volume, name);
    };
    // Opening names the last volume, the one that holds the end record.
    z.SetZipName(dir.File("set.002"));
    z.OpenArchive();
    EXPECT_EQ(z.SpanMode(), 2);
    EXPECT_EQ(asked, (std::vector<int>{1, 2}));  // the directory's start, then its rest
    ASSERT_EQ(z.Count(), 3);
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(z.FullName(i), std::string(i == 1 ? "dir\\two.txt" : members[i].name));
      EXPECT_EQ(z.Member(i).RelOffset, zip.localOffsets[i]);
      // A record within one volume starts where it is in that volume.
      if (zip.centralOffsets[i] + 46 <= c.split) {
        EXPECT_EQ(z.Member(i).CentralOffset, zip.centralOffsets[i]);
      }
      if (zip.centralOffsets[i] >= c.split) {
        // A record wholly in volume 2 is offset from that volume's start.
        EXPECT_EQ(z.Member(i).CentralOffset, zip.centralOffsets[i] - c.split);
      }
    }
    z.CloseArchive();

    // The members, all on volume 1, extract from the catalogue read so.
    z.SetDestDir(dir.File("out"));
    z.DoAll = true;
    z.OverwriteMode = archive::Always;
    z.RecreateDirs = true;
    // The catalogue read above drives the extraction, which must produce all three files.
    EXPECT_EQ(z.UnZip(), 3);
    for (const Member& m : members) {
      SCOPED_TRACE(m.name);
      std::string path = m.name;
      // Archive names use '/', while the files on disk are reached with backslashes.
      std::replace(path.begin(), path.end(), '/', '\\');
      EXPECT_EQ(archive_test::ReadFile(dir.File("out") + "\\" + path), m.data);
    }
  }
}

TEST(SortedZip, BulkBuildEqualsAddingOneByOne) {
  // A fixed seed makes the records, and any failure, repeat from run to run.
  std::mt19937 random(7);
  std::vector<std::unique_ptr<TZipHeaderInfo>> records;
  for (int i = 0; i < 400; ++i) {
    auto r = std::make_unique<TZipHeaderInfo>();
    // Names come from a two-letter alphabet in both cases, so many names tie when case is ignored.
    r->SetFullName(std::string(1, "abAB"[random() % 4]) + "\\" +
                   std::string(1, "xyXY"[random() % 4]));
    // Half the records get hour 25, so some dates differ only in an out-of-range hour.
    r->DateTime = 0x5A8C0000u + (random() % 4) * 0x10000 + (random() % 2 ? (25u << 11) : 0);
    r->CompressedSize = static_cast<int32_t>(random() % 5);
    r->UncompressedSize = static_cast<int32_t>(random() % 6);
    // RelOffset rises with i, so no two records share an offset.
    r->RelOffset = static_cast<uint32_t>(i * 100);
    records.push_back(std::move(r));
  }
  // The eight sort orders, cast from their numbers 0 to 7.
  for (int mode = 0; mode <= 7; ++mode) {
    SCOPED_TRACE(mode);
    archive::TSortedZip one(archive::dupAccept), bulk(archive::dupAccept);
    // Both lists hold the same pointers, which the records vector owns; OwnsItems is off in both.
    one.OwnsItems = bulk.OwnsItems = false;
    one.SortMode = bulk.SortMode = static_cast<archive::TZipSortMode>(mode);
    std::vector<archive::TObject*> items;
    for (auto& r : records) {
      one.Add(r.get());
      items.push_back(r.get());
    }
    bulk.AddAll(items);
    ASSERT_EQ(bulk.Count(), one.Count());
    // Pointers are compared, so the two ways of building the list must break ties identically.
    for (int i = 0; i < one.Count(); ++i) ASSERT_EQ(bulk.Get(i), one.Get(i)) << "position " << i;
  }
}

TEST_F(Catalogue, IndexedAccessorsCheckTheIndex) {
  EXPECT_EQ(zipper_.Count(), 0);
  Open(BuildZip({{"a", "1"}}).bytes);
  // -1 and 1 both lie outside a one-member catalogue.
  for (int index : {-1, 1}) {
    SCOPED_TRACE(index);
    try {
      zipper_.FullName(index);
      FAIL() << "no exception";
    } catch (const platform::EListError& e) {
      // The message names the index as it was given, negative or not.
      EXPECT_EQ(std::string(e.what()), "Index " + std::to_string(index) + " is out of range");
    }
    EXPECT_THROW(zipper_.FileName(index), platform::EListError);
    EXPECT_THROW(zipper_.FileComment(index), platform::EListError);
  }
}

TEST_F(Catalogue, CommentsAreReadOnRequestAndCached) {
  Member a{"a", "1"};
  a.comment = "first comment";
  Open(BuildZip({a, {"b", "2"}}, "archive comment").bytes);
  // The record's comment stays unset until it is asked for; FileComment(i) reads it then and keeps
  // it.
  EXPECT_FALSE(zipper_.Member(0).FileComment().has_value());
  EXPECT_EQ(zipper_.FileComment(0), "first comment");
  EXPECT_EQ(zipper_.FileComment(1), "");
  EXPECT_EQ(zipper_.ZipComment(), "archive comment");
  EXPECT_FALSE(zipper_.EndRecord().CommentsChanged);
  // Setting the same text leaves CommentsChanged false.
  zipper_.SetZipComment("archive comment");
  EXPECT_FALSE(zipper_.EndRecord().CommentsChanged);
  // Changing a file comment to a new value sets the flag.
  zipper_.SetFileComment(1, "new");
  EXPECT_TRUE(zipper_.EndRecord().CommentsChanged);
  EXPECT_EQ(zipper_.FileComment(1), "new");
}

TEST_F(Catalogue, SelfExtractorNamedInUpperCaseIsScannedFrom14000) {
  // A stub with a local header of its own at offset 100, then the archive at 15000 whose
  // central directory offset was not adjusted for the stub.
  std::string stub = BuildZip({{"junk", ""}}).bytes.substr(0, 34);
  // The stub has its own local header at offset 100, followed by bytes that are not a header.
  stub = std::string(100, '\0') + stub + "not a header";
  // Zero padding places the real archive at 15000.
  stub.resize(15000, '\0');
  std::string bytes = stub + BuildZip({{"one", "1"}, {"two", "2"}}).bytes;
  // Under the upper-case name SETUP.EXE the scan starts at 14000. It passes the stub's header and
  // finds the two members at 15000.
  Open(bytes, "SETUP.EXE");
  EXPECT_EQ(Names(), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(zipper_.Member(0).RelOffset, 15000u);
  // Under another name the stub's header is found, and the catalogue holds only "junk".
  Open(bytes, "other.exe");
  EXPECT_EQ(Names(), (std::vector<std::string>{"junk"}));
}

TEST_F(Catalogue, ScanTakesTheCentralRecordsOfTheMembersFound) {
  archive_test::BuiltZip zip = BuildZip({{"a.txt", "aaa"}, {"b.txt", "bbb"}});
  // Offset 16 of the end record is the central directory's offset. Moving it beyond the file
  // forces the local-header scan.
  archive_test::PutU32(zip.bytes, zip.endOffset + 16, 0x00FFFFFF);    // offset beyond the file
  // Offset 38 of a central record holds the external attributes, so this value shows whether the
  // central record was used.
  archive_test::PutU32(zip.bytes, zip.centralOffsets[1] + 38, 0x01);  // read-only attribute
  Open(zip.bytes);
  ASSERT_EQ(Names(), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(zipper_.Member(1).ExternalAttributes, 0x01u);  // from the central record
  // A nonzero CentralOffset shows that a central record was matched to the member the scan found.
  EXPECT_NE(zipper_.Member(1).CentralOffset, 0u);
}

// Malformed catalogues: each row damages one field and names the expected outcome.
TEST_F(Catalogue, MalformedCataloguesEndWithTheComponentsExceptions) {
  // The exception type each row expects to see.
  enum Kind { kBad, kIncomplete, kList };
  struct Case {
    const char* what;
    std::function<void(archive_test::BuiltZip&)> damage;
    Kind kind;
    const char* text;
  };
  const Case cases[] = {
      {"truncated in the central directory",
       [](archive_test::BuiltZip& z) { z.bytes.resize(z.centralOffsets[1] + 10); }, kIncomplete,
       "Incomplete Zip File"},
      {"central directory offset beyond the file and no local header",
       [](archive_test::BuiltZip& z) {
         // The offset points beyond the file, and each local signature is broken, so the scan
         // finds nothing either.
         archive_test::PutU32(z.bytes, z.endOffset + 16, 0x7FFFFFF0);
         for (size_t at : z.localOffsets) z.bytes[at] = 'X';
       },
       kBad, "Not a valid zip file!"},
      {"absurd entry count",
       [](archive_test::BuiltZip& z) { archive_test::PutU16(z.bytes, z.endOffset + 10, 65535); },
       kBad, "Not a valid zip file! Central directory record 3 of 65535 cannot be read."},
      {"second central record with a wrong signature",
       [](archive_test::BuiltZip& z) { z.bytes[z.centralOffsets[1] + 3] = 9; }, kBad,
       "Not a valid zip file! Central directory record 2 of 2 cannot be read."},
      {"name longer than the file",
       [](archive_test::BuiltZip& z) {
         // Offset 28 is the name length; 60000 runs past the end of the file.
         archive_test::PutU16(z.bytes, z.centralOffsets[1] + 28, 60000);
       },
       kBad, "Not a valid zip file! Central directory record 2 of 2 cannot be read."},
      {"extra field longer than the file",
       [](archive_test::BuiltZip& z) {
         // Offset 30 is the extra-field length.
         archive_test::PutU16(z.bytes, z.centralOffsets[1] + 30, 60000);
       },
       kBad, "Not a valid zip file! Central directory record 2 of 2 cannot be read."},
      {"local header offset outside the file",
       [](archive_test::BuiltZip& z) {
         // Offset 42 is the local header's offset.
         archive_test::PutU32(z.bytes, z.centralOffsets[0] + 42, 0x40000000);
       },
       kBad, "Not a valid zip file! Central directory record 1 points outside the file."},
      {"two records with the same offset",
       [](archive_test::BuiltZip& z) {
         // Both records now point at offset 0, so the sorted list rejects the second as a
         // duplicate; this row does not check ZipName.
         archive_test::PutU32(z.bytes, z.centralOffsets[1] + 42, 0);
       },
       kList, "Duplicate Object index"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    archive_test::BuiltZip zip = BuildZip({{"a.txt", "aaa"}, {"b.txt", "bbb"}});
    c.damage(zip);
    std::string name = "bad" + std::to_string(n++) + ".zip";
    try {
      Open(zip.bytes, name);
      ADD_FAILURE() << "no exception";
    } catch (const decode::EBadZipFile& e) {
      EXPECT_EQ(c.kind, kBad);
      EXPECT_STREQ(e.what(), c.text);
      EXPECT_EQ(zipper_.ZipName(), "");
    } catch (const decode::EIncompleteZip& e) {
      EXPECT_EQ(c.kind, kIncomplete);
      EXPECT_STREQ(e.what(), c.text);
      EXPECT_EQ(zipper_.ZipName(), "");
    } catch (const platform::EListError& e) {
      EXPECT_EQ(c.kind, kList);
      EXPECT_STREQ(e.what(), c.text);
    }
    // Whichever exception ends the open, no members remain.
    EXPECT_EQ(zipper_.Count(), 0);  // never a partial catalogue
  }
}

TEST_F(Catalogue, LargestAndTooLargeCatalogues) {
  // Members named f0 to f64999.
  std::vector<Member> members(65000);
  for (size_t i = 0; i < members.size(); ++i)
    members[i].name = std::string("f").append(std::to_string(i));
  // ByName compares text, so "f10" sorts before "f2": f0, f1, f10.
  zipper_.SortMode = archive::ByName;
  Open(BuildZip(members).bytes);
  ASSERT_EQ(zipper_.Count(), 65000);
  EXPECT_EQ(zipper_.FullName(0), "f0");
  EXPECT_EQ(zipper_.FullName(1), "f1");
  EXPECT_EQ(zipper_.FullName(2), "f10");

  // Grows the archive to 65521 members, which the list rejects with ListIndexError and leaves the
  // catalogue empty.
  members.resize(65521, Member{"extra", ""});
  for (size_t i = 65000; i < members.size(); ++i) members[i].name = "g" + std::to_string(i);
  try {
    Open(BuildZip(members).bytes, "toolarge.zip");
    FAIL() << "no exception";
  } catch (const platform::EListError& e) {
    EXPECT_STREQ(e.what(), "ListIndexError");
  }
  EXPECT_EQ(zipper_.Count(), 0);
}

// The fixture archives read back as their manifest describes them.
TEST(CatalogueFixtures, MembersAsTheManifestLists) {
  SETUP_NEEDS_FIXTURE_ARCHIVES();
  std::string manifestPath = archive_test::FixturesDir() + "\\..\\MANIFEST.tsv";
  std::optional<std::string> manifest = archive_test::ReadFile(manifestPath);
  ASSERT_TRUE(manifest.has_value()) << manifestPath;
  std::map<std::string, std::vector<std::vector<std::string>>> rows;
  std::istringstream lines(*manifest);
  std::string line;
  // The first line is the header and is skipped.
  std::getline(lines, line);  // header
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, '\t')) fields.push_back(cell);
    // Rows with fewer than seven fields are dropped. The rest are grouped by archive name in
    // manifest order, which is compared against catalogue order index by index.
    if (fields.size() >= 7) rows[fields[0]].push_back(fields);
  }
  ASSERT_FALSE(rows.empty());
  for (const auto& [archiveName, members] : rows) {
    SCOPED_TRACE(archiveName);
    // Each archive starts from a fresh toolkit state.
    toolkit::headless::Reset();
    TUnZipper zipper;
    zipper.SetZipName(archive_test::FixturesDir() + "\\" + archiveName);
    zipper.OpenArchive();
    ASSERT_EQ(zipper.Count(), static_cast<int>(members.size()));
    for (int i = 0; i < zipper.Count(); ++i) {
      const std::vector<std::string>& f = members[static_cast<size_t>(i)];
      const TZipHeaderInfo& m = zipper.Member(i);
      SCOPED_TRACE(f[1]);
      std::string stored = f[1];
      for (char& ch : stored)
        if (ch == '/') ch = '\\';
      bool ascii = std::all_of(stored.begin(), stored.end(),
                               [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
      // Names with any byte at or above 0x80 are not compared; every other field still is.
      if (ascii) {
        EXPECT_EQ(m.FullName(), stored);
      }
      EXPECT_EQ(m.Method, std::stoi(f[2]));
      // Flags and CRC are written in hexadecimal in the manifest, and the sizes and method in
      // decimal.
      EXPECT_EQ(m.Flags, std::stoi(f[3], nullptr, 16));
      EXPECT_EQ(m.CompressedSize, std::stoi(f[4]));
      EXPECT_EQ(m.UncompressedSize, std::stoi(f[5]));
      EXPECT_EQ(m.CRC32, std::stoul(f[6], nullptr, 16));
    }
  }
}

}  // namespace
