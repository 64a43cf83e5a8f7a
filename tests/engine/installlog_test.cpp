// The installation log: the file's form (byte-order mark, CR LF, the time of each event with
// its offset, Cyrillic text as written), lines reaching the file only at Flush, Close or a
// full buffer, and a log that cannot be opened staying off without harming anything. The
// full disk is in posix/ (only the sandbox can fill one).
#include "engine/installlog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/engine/installlog_fixture.h"

namespace engine_test {
namespace {

using engine::InstallLog;

// "dddd-dd-dd dd:dd:dd.ddd +dd:dd" (or "-dd:dd").
bool IsTimeStamp(std::string_view s) {
  // Each position of kForm is a rule. '0' accepts any digit, '+' accepts either sign, and every
  // other character must match exactly. The length is compared first, so a cut-off line fails.
  constexpr std::string_view kForm = "0000-00-00 00:00:00.000 +00:00";
  if (s.size() != kForm.size()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const bool ok = kForm[i] == '0'   ? (s[i] >= '0' && s[i] <= '9')
                    : kForm[i] == '+' ? (s[i] == '+' || s[i] == '-')
                                      : s[i] == kForm[i];
    if (!ok) return false;
  }
  return true;
}

// Fields are year, month, day, hour, minute, second, milliseconds and the offset in minutes. For
// example, 345 becomes "+05:45", -210 becomes "-03:30", and 6 ms becomes ".006". DefaultPath drops
// the program's folder and last extension ("install.v2.exe" becomes "install.v2"), replaces colons
// with hyphens, and leaves out milliseconds. A drive-root folder "C:" gets a single backslash.
TEST(InstallLogNames, TimeStampsAndDefaultPaths) {
  const struct {
    platform::LocalTime at;
    const char* stamp;
    const char* folder;
    const char* program;
    const char* path;
  } cases[] = {
      {{2026, 12, 13, 10, 41, 7, 123, 180},
       "2026-12-13 10:41:07.123 +03:00",
       R"(C:\windows\temp)",
       "setup.exe",
       R"(C:\windows\temp\setup 2026-12-13 10-41-07.log)"},
      {{1999, 1, 2, 3, 4, 5, 6, -300},
       "1999-01-02 03:04:05.006 -05:00",
       R"(C:\Users\Пётр\AppData\Local\Temp)",
       "setup",
       R"(C:\Users\Пётр\AppData\Local\Temp\setup 1999-01-02 03-04-05.log)"},
      {{2030, 6, 30, 23, 59, 59, 999, 345},
       "2030-06-30 23:59:59.999 +05:45",
       "C:",
       R"(C:\Deploy\LM4 1.0\Setup.EXE)",
       R"(C:\Setup 2030-06-30 23-59-59.log)"},
      {{2027, 3, 1, 0, 0, 0, 0, -210},
       "2027-03-01 00:00:00.000 -03:30",
       R"(C:\TEMP)",
       "setup3.exe",
       R"(C:\TEMP\setup3 2027-03-01 00-00-00.log)"},
      {{2027, 3, 1, 12, 0, 0, 50, 0},
       "2027-03-01 12:00:00.050 +00:00",
       R"(C:\TEMP)",
       "install.v2.exe",
       R"(C:\TEMP\install.v2 2027-03-01 12-00-00.log)"},
      {{2027, 3, 1, 12, 0, 0, 50, 840},
       "2027-03-01 12:00:00.050 +14:00",
       R"(C:\TEMP)",
       "setup.exe",
       R"(C:\TEMP\setup 2027-03-01 12-00-00.log)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stamp);
    EXPECT_EQ(InstallLog::TimeStamp(c.at), c.stamp);
    EXPECT_EQ(InstallLog::DefaultPath(c.folder, c.program, c.at), c.path);
  }
}

TEST_F(InstallLogTest, FileFormAndTextAsWritten) {
  const std::string path = folder + "\\журнал установки.log";
  // The earlier file is longer than the new log. LogLines requires the file to end on a whole
  // line, so any leftover bytes would fail the test, which proves Open truncates the file.
  WriteFile(path, "an earlier log, longer than the new one will be at first");
  // A null read means the line comes back as written. Each CR or LF becomes one blank, so "\r\n"
  // gives two blanks and a trailing "\r\n" gives two trailing blanks. A tab is kept as is.
  const struct {
    const char* written;
    const char* read;
  } events[] = {
      {"ZI did 1O 1.0: программа установки запущена", nullptr},
      {R"(Файл "C:\Program Files\LM4\ZIdid1O\Задачник.chm" помещён)", nullptr},
      {"", nullptr},
      {"one\r\ntwo\nthree\rfour", "one  two three four"},
      {"a tab\tstays", nullptr},
      {"Код завершения: 0\r\n", "Код завершения: 0  "},
  };
  // The stamps taken just before Open and just after Close bound every event's stamp.
  const platform::LocalTime before = platform::LocalNow();
  ASSERT_TRUE(InstallLog::Open(path));
  EXPECT_TRUE(InstallLog::IsOpen());
  for (const auto& e : events) InstallLog::Write(e.written);
  InstallLog::Close();
  const platform::LocalTime after = platform::LocalNow();
  EXPECT_FALSE(InstallLog::IsOpen());

  const std::vector<std::string> lines = LogLines(path);
  ASSERT_EQ(lines.size(), std::size(events));
  const std::string earliest = InstallLog::TimeStamp(before);
  const std::string latest = InstallLog::TimeStamp(after);
  std::string previous = earliest;
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    // A stamp is as long as the reference stamp (30 characters), followed by one blank and the
    // text.
    const std::string stamp = lines[i].substr(0, earliest.size());
    ASSERT_TRUE(IsTimeStamp(stamp));
    // Within the test's time and in order (one zone offset: the texts sort as times).
    EXPECT_GE(stamp, previous);
    EXPECT_LE(stamp, latest);
    previous = stamp;
    EXPECT_EQ(lines[i].substr(earliest.size()),
              std::string(" ") + (events[i].read ? events[i].read : events[i].written));
  }
}

TEST_F(InstallLogTest, LinesReachTheFileAtFlushAndCloseOnly) {
  const std::string path = folder + "\\setup.log";
  ASSERT_TRUE(InstallLog::Open(path));
  EXPECT_EQ(Bytes(path), kByteOrderMark) << "the mark shows the log could be written";
  InstallLog::Write("first");
  InstallLog::Write("second");
  // Write only gathers lines; the file still holds just the byte-order mark.
  EXPECT_EQ(Bytes(path), kByteOrderMark);
  InstallLog::Flush();
  EXPECT_EQ(LogLines(path).size(), 2u);
  InstallLog::Write("third");
  EXPECT_EQ(LogLines(path).size(), 2u);
  InstallLog::Flush();
  InstallLog::Flush();  // nothing gathered: nothing written twice
  EXPECT_EQ(LogLines(path).size(), 3u);
  InstallLog::Write("fourth");
  InstallLog::Close();
  const std::vector<std::string> lines = LogLines(path);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(lines[3].ends_with(" fourth")) << lines[3];

  // Closed: later lines go nowhere.
  InstallLog::Write("after the end");
  // Flush after Close writes nothing and does not fail.
  InstallLog::Flush();
  EXPECT_EQ(LogLines(path).size(), 4u);
}

TEST_F(InstallLogTest, AFullBufferIsWrittenWithoutFlush) {
  const std::string path = folder + "\\setup.log";
  ASSERT_TRUE(InstallLog::Open(path));
  const std::string text(100, 'x');
  size_t gathered = 0;
  // The loop writes until the file grows past the mark. The assertion allows at most a couple of
  // lines beyond kFlushBytes, and the last check shows every line gathered, including the one that
  // filled the buffer, reached the file.
  while (Bytes(path) == kByteOrderMark) {
    ASSERT_LE(gathered, InstallLog::kFlushBytes + 200) << "lines kept past the buffer's size";
    InstallLog::Write(text);
    gathered += text.size() + 33;  // the time stamp, its blank and CR LF
  }
  EXPECT_GE(gathered, InstallLog::kFlushBytes) << "written before the buffer was full";
  EXPECT_EQ(LogLines(path).size(), gathered / (text.size() + 33));
}

TEST_F(InstallLogTest, ReopeningClosesTheEarlierLogWithItsLines) {
  const std::string first = folder + "\\first.log";
  const std::string second = folder + "\\second.log";
  ASSERT_TRUE(InstallLog::Open(first));
  InstallLog::Write("to the first");
  // Opening a second log closes the first and writes its pending line there.
  ASSERT_TRUE(InstallLog::Open(second));
  InstallLog::Write("to the second");
  InstallLog::Close();
  const std::vector<std::string> a = LogLines(first);
  const std::vector<std::string> b = LogLines(second);
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_TRUE(a[0].ends_with(" to the first"));
  EXPECT_TRUE(b[0].ends_with(" to the second"));
}

TEST_F(InstallLogTest, AnUnwritablePathLeavesTheLogOffAndHarmless) {
  const std::string readOnly = folder + "\\read-only.log";
  WriteFile(readOnly, "kept");
  ASSERT_EQ(platform::SetAttributes(readOnly, platform::kAttrReadOnly), platform::FsError::None);
  ASSERT_EQ(platform::CreateDirectory(folder + "\\a folder.log"), platform::FsError::None);
  const struct {
    const char* name;
    std::string path;
  } cases[] = {
      {"a folder on the way is missing", folder + "\\missing\\setup.log"},
      {"a folder at the path", folder + "\\a folder.log"},
      {"a read-only file", readOnly},
      {"no path", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A working log is opened first in each case, so the failed Open is shown to close it too:
    // IsOpen is false afterwards.
    ASSERT_TRUE(InstallLog::Open(folder + "\\earlier.log"));
    // The four paths are: a missing parent folder (Open creates no folders), a directory at the
    // path, a read-only file (its content stays "kept"), and an empty path.
    EXPECT_FALSE(InstallLog::Open(c.path));
    EXPECT_FALSE(InstallLog::IsOpen());
    // On a log that is off, Write, Flush and Close do nothing and throw nothing.
    EXPECT_NO_THROW({
      InstallLog::Write("nowhere");
      InstallLog::Flush();
      InstallLog::Close();
    });
    EXPECT_FALSE(InstallLog::IsOpen());
  }
  EXPECT_FALSE(platform::DirectoryExists(folder + "\\missing")) << "the log makes no folders";
  EXPECT_EQ(Bytes(readOnly), "kept");
  EXPECT_TRUE(platform::DirectoryExists(folder + "\\a folder.log"));
  // Clearing the read-only attribute lets the file be removed along with the machine in TearDown.
  ASSERT_EQ(platform::SetAttributes(readOnly, platform::kAttrNormal), platform::FsError::None);
}

}  // namespace
}  // namespace engine_test
