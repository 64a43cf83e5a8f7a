// Local civil time through the Windows time-zone API (the C runtime's mktime is limited to
// 32-bit times on some systems, and the DOS range reaches 2107).
#include "platform/localtime.h"

#include <windows.h>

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
