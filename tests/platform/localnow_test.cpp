// The current local time with its offset, against both backends: its civil time less its
// offset is the UTC instant of the standard library's clock, and the offset is the one the
// DOS date-time conversions use for that instant (file times and log times agree). Each
// backend's own oracle (the C library; GetLocalTime and GetTimeZoneInformation) is in
// posix/ and win32/.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "platform/platform.h"

namespace {

// Milliseconds since 1970 UTC of a local time read with its offset.
int64_t UtcMilliseconds(const platform::LocalTime& t) {
  using namespace std::chrono;
  const sys_days date{year{t.year} / month{static_cast<unsigned>(t.month)} /
                      day{static_cast<unsigned>(t.day)}};
  const int64_t localSeconds =
      date.time_since_epoch().count() * 86400LL + t.hour * 3600LL + t.minute * 60LL + t.second;
  return (localSeconds - t.utcOffsetMinutes * 60LL) * 1000 + t.millisecond;
}

int64_t ClockMilliseconds() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

TEST(LocalNow, FieldsAreInRangeAndTheOffsetIsAZonesOffset) {
  const platform::LocalTime t = platform::LocalNow();
  EXPECT_GE(t.year, 2020);
  EXPECT_TRUE(t.month >= 1 && t.month <= 12) << t.month;
  EXPECT_TRUE(t.day >= 1 && t.day <= 31) << t.day;
  EXPECT_TRUE(t.hour >= 0 && t.hour <= 23) << t.hour;
  EXPECT_TRUE(t.minute >= 0 && t.minute <= 59) << t.minute;
  EXPECT_TRUE(t.second >= 0 && t.second <= 60) << t.second;
  EXPECT_TRUE(t.millisecond >= 0 && t.millisecond <= 999) << t.millisecond;
  // Zones lie between UTC-12 and UTC+14, in steps of a quarter of an hour.
  EXPECT_TRUE(t.utcOffsetMinutes >= -12 * 60 && t.utcOffsetMinutes <= 14 * 60)
      << t.utcOffsetMinutes;
  EXPECT_EQ(t.utcOffsetMinutes % 15, 0) << t.utcOffsetMinutes;
}

TEST(LocalNow, LessItsOffsetIsTheClocksUtcTime) {
  // The system's coarse clock may trail the standard library's precise one by a tick
  // (about 16 ms on Windows); a wrong sign or a missed offset is off by a quarter hour.
  constexpr int64_t kTick = 100;
  const int64_t before = ClockMilliseconds();
  const platform::LocalTime now = platform::LocalNow();
  const int64_t after = ClockMilliseconds();
  const int64_t utc = UtcMilliseconds(now);
  EXPECT_GE(utc, before - kTick);
  EXPECT_LE(utc, after + kTick);
}

TEST(LocalNow, AgreesWithTheLocalTimeOfFileTimes) {
  const platform::LocalTime now = platform::LocalNow();
  const int64_t utcSeconds = UtcMilliseconds(now) / 1000;
  const uint32_t dos =
      (static_cast<uint32_t>(now.year - 1980) << 25) | (static_cast<uint32_t>(now.month) << 21) |
      (static_cast<uint32_t>(now.day) << 16) | (static_cast<uint32_t>(now.hour) << 11) |
      (static_cast<uint32_t>(now.minute) << 5) | static_cast<uint32_t>(now.second / 2);
  EXPECT_EQ(platform::UnixToDosTime(utcSeconds), dos)
      << now.year << "-" << now.month << "-" << now.day << " " << now.hour << ":" << now.minute
      << ":" << now.second << " offset " << now.utcOffsetMinutes;
}

}  // namespace
