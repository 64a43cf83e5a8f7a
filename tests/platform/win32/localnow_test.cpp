// The current local time against Windows' own answers: the fields GetLocalTime gives for the
// same second, and the offset GetTimeZoneInformation gives for the zone and its daylight
// saving state now.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/platform.h"

namespace {

bool SameSecond(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
         a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

TEST(LocalNow, HasTheFieldsOfGetLocalTime) {
  // Read between two readings of the system's local time within one second.
  for (int attempt = 0;; ++attempt) {
    ASSERT_LT(attempt, 10) << "the clock never stood still for a reading";
    SYSTEMTIME before;
    GetLocalTime(&before);
    const platform::LocalTime now = platform::LocalNow();
    SYSTEMTIME after;
    GetLocalTime(&after);
    if (!SameSecond(before, after)) continue;
    EXPECT_EQ(now.year, before.wYear);
    EXPECT_EQ(now.month, before.wMonth);
    EXPECT_EQ(now.day, before.wDay);
    EXPECT_EQ(now.hour, before.wHour);
    EXPECT_EQ(now.minute, before.wMinute);
    EXPECT_EQ(now.second, before.wSecond);
    EXPECT_GE(now.millisecond, before.wMilliseconds);
    EXPECT_LE(now.millisecond, after.wMilliseconds);
    break;
  }
}

TEST(LocalNow, HasTheOffsetOfTheTimeZoneInformation) {
  TIME_ZONE_INFORMATION zone;
  const DWORD state = GetTimeZoneInformation(&zone);
  ASSERT_NE(state, TIME_ZONE_ID_INVALID);
  // The bias is UTC less local time, in minutes; the offset is its negation.
  LONG bias = zone.Bias;
  if (state == TIME_ZONE_ID_STANDARD) bias += zone.StandardBias;
  if (state == TIME_ZONE_ID_DAYLIGHT) bias += zone.DaylightBias;
  EXPECT_EQ(platform::LocalNow().utcOffsetMinutes, -bias);
}

}  // namespace
