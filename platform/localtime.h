// Inside the platform layer: civil time in the system's local time zone, which each backend
// gets from its own system (the C library's on POSIX, the time-zone API on Windows, whose
// C library is limited to 32-bit times under some runtimes).
#pragma once

#include <cstdint>
#include <optional>

namespace platform::detail {

struct CivilTime {
  int year;    // e.g. 2024
  int month;   // 1-12
  int day;     // 1-31
  int hour;    // 0-23
  int minute;  // 0-59
  int second;  // 0-59
};

// Seconds since 1970 UTC of a local civil time (daylight saving time as it was that day).
std::optional<int64_t> LocalToUnix(const CivilTime& local);
std::optional<CivilTime> UnixToLocal(int64_t unixSeconds);

}  // namespace platform::detail
