// The small helpers: percentages, the DOS date-time clamp, separator conversion, left and
// right parts, and the message tables carried in the program.
#include <gtest/gtest.h>

#include "archive/filelib.h"
#include "archive/strres.h"
#include "platform/exceptions.h"

namespace {

// Each case goes through both Percent and Percent64, whose arguments come in opposite orders:
// Percent takes (total, part), Percent64 takes (part, total). A total of zero or below gives 0,
// and 1 of 3 is 33.3, which rounds to 33.
TEST(Percent, RoundsHalfToEvenAndCapsAt100) {
  struct Case {
    int64_t total, part;
    int expected;
  };
  const Case cases[] = {
      {200, 1, 0},      // 0.5 rounds to the even 0
      {200, 3, 2},      // 1.5 rounds to the even 2
      {200, 5, 2},      // 2.5 rounds to 2
      {200, 7, 4},      // 3.5 rounds to 4
      {100, 150, 100},  // capped
      {0, 5, 0},       {-10, 5, 0}, {3, 1, 33}, {3, 2, 67},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.total) + "/" + std::to_string(c.part));
    EXPECT_EQ(archive::Percent(static_cast<int32_t>(c.total), static_cast<int32_t>(c.part)),
              c.expected);
    EXPECT_EQ(archive::Percent64(c.part, c.total), c.expected);
  }
  // Both operands are far beyond 32 bits; 3·2^40 of 6·2^40 must still give 50.
  EXPECT_EQ(archive::Percent64(int64_t{3} << 40, int64_t{6} << 40), 50);
}

// Packs the fields into a DOS date-time without range checks, so cases can hold out-of-range
// fields. Day sits in bits 0-4, month from bit 5 and years since 1980 from bit 9. Seconds are
// halved into bits 0-4, minutes go from bit 5 and hours from bit 11. Second 62 becomes 31 and hour
// 31 still fits in its 5 bits.
uint32_t Dos(int year, int month, int day, int hour, int minute, int second) {
  uint32_t date = static_cast<uint32_t>(day + month * 32 + (year - 1980) * 512);
  uint32_t time = static_cast<uint32_t>(second / 2 + minute * 32 + hour * 2048);
  return (date << 16) | time;
}

// Each field is clamped to its own range alone. The day is never checked against the month, and
// hour 24 is let through.
TEST(FixDosDateTime, ClampsEachField) {
  struct Case {
    const char* what;
    uint32_t in, out;
  };
  const Case cases[] = {
      {"valid value unchanged", Dos(2001, 2, 3, 4, 5, 6), Dos(2001, 2, 3, 4, 5, 6)},
      {"31 February is not compared with the month", Dos(2001, 2, 31, 0, 0, 0),
       Dos(2001, 2, 31, 0, 0, 0)},
      {"hour 31 becomes 24", Dos(2001, 2, 3, 31, 5, 6), Dos(2001, 2, 3, 24, 5, 6)},
      {"hour 24 stays", Dos(2001, 2, 3, 24, 0, 0), Dos(2001, 2, 3, 24, 0, 0)},
      {"minute 63 becomes 59", Dos(2001, 2, 3, 4, 63, 6), Dos(2001, 2, 3, 4, 59, 6)},
      {"second 62 becomes 58", Dos(2001, 2, 3, 4, 5, 62), Dos(2001, 2, 3, 4, 5, 58)},
      {"month 0 becomes 1", Dos(2001, 0, 3, 4, 5, 6), Dos(2001, 1, 3, 4, 5, 6)},
      {"month 15 becomes 12", Dos(2001, 15, 3, 4, 5, 6), Dos(2001, 12, 3, 4, 5, 6)},
      {"day 0 becomes 1", Dos(2001, 2, 0, 4, 5, 6), Dos(2001, 2, 1, 4, 5, 6)},
      {"year 2107 becomes 2099", Dos(2107, 2, 3, 4, 5, 6), Dos(2099, 2, 3, 4, 5, 6)},
      {"zero becomes 1980-01-01", 0, Dos(1980, 1, 1, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(archive::FixDosDateTime(c.in), c.out);
  }
}

TEST(TextHelpers, SeparatorsAndParts) {
  std::string name = "a/b/c.txt";
  archive::ConvertSeparators(name);
  EXPECT_EQ(name, "a\\b\\c.txt");
  // LeftStr and RightStr return the whole string when it is shorter than the count asked for.
  EXPECT_EQ(archive::LeftStr("C:\\x", 3), "C:\\");
  EXPECT_EQ(archive::LeftStr("C:", 3), "C:");
  EXPECT_EQ(archive::RightStr("LABEL003", 3), "003");
  EXPECT_EQ(archive::RightStr("03", 3), "03");
  EXPECT_EQ(archive::FormatText("Index %d is out of range", 7), "Index 7 is out of range");
}

// An id the table lacks gives an empty string, but a table name that is not found throws a
// platform::Exception naming that table.
TEST(MessageTables, StreamTableCarriedInTheProgram) {
  struct Case {
    const char* table;
    uint16_t id;
    const char* text;
  };
  const Case cases[] = {
      {"S_Stream", 1, "Seek error"},
      {"S_Stream", 2, "Invalid seek origin (%d)"},
      {"S_Stream", 3, "Putback overflow"},
      {"S_Stream", 7, "Cannot write to a resource stream"},
      {"s_stream", 4, "Cannot find resource"},  // table names ignore letter case
      {"S_Stream", 9, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + std::to_string(c.id));
    EXPECT_EQ(archive::GetStringResource(c.table, c.id), c.text);
  }
  try {
    archive::GetStringResource("NoSuchTable", 1);
    FAIL() << "no exception";
  } catch (const platform::Exception& e) {
    EXPECT_STREQ(e.what(), "No such string resource: NoSuchTable");
  }
}

}  // namespace
