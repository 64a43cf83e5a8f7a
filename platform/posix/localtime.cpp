// Local civil time through the C library (64-bit time_t): the DOS date-time conversions and
// the current local time with its offset.
#include "platform/localtime.h"

#include <ctime>

#include "platform/platform.h"

namespace platform::detail {

namespace {

// The zone's offset from UTC at `t`, in seconds.
std::optional<long> OffsetAt(std::time_t t) {
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr) return std::nullopt;
  return tm.tm_gmtoff;
}

}  // namespace

// mktime looks at the time-zone file again on every call (one system call per file of an
// extraction); localtime_r reads it once. Where the zone's offset is the same for a day on
// either side (no daylight-saving change, no shift of the zone of up to a day), the local
// time names exactly one instant, found from the offset; mktime decides only near a change.
std::optional<int64_t> LocalToUnix(const CivilTime& local) {
  std::tm tm{};
  tm.tm_year = local.year - 1900;
  tm.tm_mon = local.month - 1;
  tm.tm_mday = local.day;
  tm.tm_hour = local.hour;
  tm.tm_min = local.minute;
  tm.tm_sec = local.second;
  tm.tm_isdst = -1;  // whatever daylight saving time says for that day
  std::tm utc = tm;
  const std::time_t asUtc = timegm(&utc);
  constexpr std::time_t kDay = 26 * 3600;
  if (const std::optional<long> offset = OffsetAt(asUtc)) {
    const std::time_t t = asUtc - *offset;
    if (OffsetAt(t) == offset && OffsetAt(t - kDay) == offset && OffsetAt(t + kDay) == offset)
      return static_cast<int64_t>(t);
  }
  const std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<int64_t>(t);
}

std::optional<CivilTime> UnixToLocal(int64_t unixSeconds) {
  const std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr) return std::nullopt;
  return CivilTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace platform::detail

namespace platform {

LocalTime LocalNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm tm{};
  if (localtime_r(&now.tv_sec, &tm) == nullptr) gmtime_r(&now.tv_sec, &tm);  // no zone: UTC
  return LocalTime{.year = tm.tm_year + 1900,
                   .month = tm.tm_mon + 1,
                   .day = tm.tm_mday,
                   .hour = tm.tm_hour,
                   .minute = tm.tm_min,
                   .second = tm.tm_sec,
                   .millisecond = static_cast<int>(now.tv_nsec / 1000000),
                   .utcOffsetMinutes = static_cast<int>(tm.tm_gmtoff / 60)};
}

}  // namespace platform
