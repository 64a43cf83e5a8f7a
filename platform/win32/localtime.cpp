// Local civil time through the Windows time-zone API (the C runtime's mktime is limited to
// 32-bit times on some systems, and the DOS range reaches 2107): the DOS date-time
// conversions and the current local time with its offset.
#include "platform/localtime.h"

#include <windows.h>

#include "platform/platform.h"

namespace platform::detail {
namespace {

// 100-nanosecond intervals between 1601-01-01 and 1970-01-01.
constexpr int64_t kFileTimeEpochOffset = 116444736000000000LL;

}  // namespace

std::optional<int64_t> LocalToUnix(const CivilTime& local) {
  SYSTEMTIME civil = {};
  civil.wYear = static_cast<WORD>(local.year);
  civil.wMonth = static_cast<WORD>(local.month);
  civil.wDay = static_cast<WORD>(local.day);
  civil.wHour = static_cast<WORD>(local.hour);
  civil.wMinute = static_cast<WORD>(local.minute);
  civil.wSecond = static_cast<WORD>(local.second);
  SYSTEMTIME utc;
  FILETIME file;
  if (!TzSpecificLocalTimeToSystemTime(nullptr, &civil, &utc) ||
      !SystemTimeToFileTime(&utc, &file)) {
    return std::nullopt;
  }
  const int64_t ticks = (static_cast<int64_t>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
  return (ticks - kFileTimeEpochOffset) / 10000000;
}

std::optional<CivilTime> UnixToLocal(int64_t unixSeconds) {
  if (unixSeconds < -11644473600LL) return std::nullopt;  // before 1601
  const uint64_t ticks = static_cast<uint64_t>(unixSeconds * 10000000LL + kFileTimeEpochOffset);
  FILETIME file;
  file.dwLowDateTime = static_cast<DWORD>(ticks);
  file.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  SYSTEMTIME utc;
  SYSTEMTIME civil;
  if (!FileTimeToSystemTime(&file, &utc) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &civil)) {
    return std::nullopt;
  }
  return CivilTime{civil.wYear, civil.wMonth,  civil.wDay,
                   civil.wHour, civil.wMinute, civil.wSecond};
}

}  // namespace platform::detail

namespace platform {

// FileTimeToLocalFileTime applies the zone's bias in effect now (daylight saving time as it
// is today), which is the right one for the current moment; the offset is the difference it
// made.
LocalTime LocalNow() {
  FILETIME utc;
  GetSystemTimeAsFileTime(&utc);
  FILETIME local;
  if (!FileTimeToLocalFileTime(&utc, &local)) local = utc;
  SYSTEMTIME civil;
  FileTimeToSystemTime(&local, &civil);
  const auto ticks = [](const FILETIME& t) {
    return static_cast<int64_t>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
  };
  constexpr int64_t kTicksPerMinute = 60LL * 10000000;
  return LocalTime{
      .year = civil.wYear,
      .month = civil.wMonth,
      .day = civil.wDay,
      .hour = civil.wHour,
      .minute = civil.wMinute,
      .second = civil.wSecond,
      .millisecond = civil.wMilliseconds,
      .utcOffsetMinutes = static_cast<int>((ticks(local) - ticks(utc)) / kTicksPerMinute)};
}

}  // namespace platform
