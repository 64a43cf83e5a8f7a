// Local times on POSIX. DOS date-times: the offset-based conversion (which reads the zone
// once) gives the instant that mktime gives, for every hour of years with daylight-saving
// changes in zones east and west of Greenwich and south of the equator, the hours of the
// changes themselves included. The current local time: the fields and the offset that
// localtime_r gives, in zones of whole, half and three-quarter hours on either side of UTC.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace {

// Sets the process's time zone (TZ) for a test and puts the earlier one back.
class ZoneSetting {
 public:
  ZoneSetting() {
    const char* const saved = std::getenv("TZ");
    if (saved) before_ = saved;
  }
  ~ZoneSetting() {
    if (before_) {
      setenv("TZ", before_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  void Set(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }

 private:
  std::optional<std::string> before_;
};

std::optional<int64_t> ByMktime(int year, int month, int day, int hour, int minute) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<int64_t>(t);
}

TEST(LocalTime, DosTimesAgreeWithMktimeAroundDaylightSavingChanges) {
  ZoneSetting zones;
  for (const char* zone : {"Europe/Moscow", "Europe/Berlin", "America/New_York", "Australia/Sydney",
                           "Asia/Kolkata", "UTC"}) {
    SCOPED_TRACE(zone);
    zones.Set(zone);
    for (int year : {1985, 2010, 2011, 2021}) {
      for (int month = 1; month <= 12; ++month) {
        const int days = month == 2 ? (year % 4 == 0 ? 29 : 28)
                         : (month == 4 || month == 6 || month == 9 || month == 11) ? 30
                                                                                   : 31;
        for (int day = 1; day <= days; ++day) {
          for (int hour = 0; hour < 24; ++hour) {
            for (int minute : {0, 30, 59}) {
              const uint32_t dos = (uint32_t(year - 1980) << 25) | (uint32_t(month) << 21) |
                                   (uint32_t(day) << 16) | (uint32_t(hour) << 11) |
                                   (uint32_t(minute) << 5);
              ASSERT_EQ(platform::DosToUnixTime(dos), ByMktime(year, month, day, hour, minute))
                  << year << "-" << month << "-" << day << " " << hour << ":" << minute;
            }
          }
        }
      }
    }
  }
}

TEST(LocalTime, NowHasTheFieldsAndOffsetOfLocaltime) {
  ZoneSetting zones;
  const struct {
    const char* zone;
    int offsetsMinutes[2];  // the zone's offsets in winter and in summer
  } cases[] = {
      {"UTC", {0, 0}},
      {"Europe/Moscow", {180, 180}},
      {"America/New_York", {-300, -240}},
      {"Asia/Kolkata", {330, 330}},
      {"Asia/Kathmandu", {345, 345}},
      {"America/St_Johns", {-210, -150}},
      {"Australia/Adelaide", {570, 630}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    zones.Set(c.zone);
    // Read within one second of the C library's clock, so both name the same second.
    for (int attempt = 0;; ++attempt) {
      ASSERT_LT(attempt, 10) << "the clock never stood still for a reading";
      const std::time_t before = std::time(nullptr);
      const platform::LocalTime now = platform::LocalNow();
      if (std::time(nullptr) != before) continue;
      std::tm tm{};
      ASSERT_NE(localtime_r(&before, &tm), nullptr);
      EXPECT_EQ(now.year, tm.tm_year + 1900);
      EXPECT_EQ(now.month, tm.tm_mon + 1);
      EXPECT_EQ(now.day, tm.tm_mday);
      EXPECT_EQ(now.hour, tm.tm_hour);
      EXPECT_EQ(now.minute, tm.tm_min);
      EXPECT_EQ(now.second, tm.tm_sec);
      EXPECT_EQ(now.utcOffsetMinutes * 60L, tm.tm_gmtoff);
      EXPECT_TRUE(now.utcOffsetMinutes == c.offsetsMinutes[0] ||
                  now.utcOffsetMinutes == c.offsetsMinutes[1])
          << now.utcOffsetMinutes;
      break;
    }
  }
}

}  // namespace
