// Local times of DOS date-times on POSIX: the offset-based conversion (which reads the zone
// once) gives the instant that mktime gives, for every hour of years with daylight-saving
// changes in zones east and west of Greenwich and south of the equator, the hours of the
// changes themselves included.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace {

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
  const char* const saved = std::getenv("TZ");
  const std::string before = saved ? saved : "";
  for (const char* zone : {"Europe/Moscow", "Europe/Berlin", "America/New_York", "Australia/Sydney",
                           "Asia/Kolkata", "UTC"}) {
    SCOPED_TRACE(zone);
    setenv("TZ", zone, 1);
    tzset();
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
  if (saved) {
    setenv("TZ", before.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
