// The parts of the operating-system services that are the same on every system: DOS
// date-times, reading a shell link file.
#include "platform/localtime.h"
#include "platform/platform.h"
#include "platform/shelllink_format.h"

namespace platform {

// ---------------------------------------------------------------------------------------
// DOS date-time: bits 31-25 year since 1980, 24-21 month, 20-16 day, 15-11 hour,
// 10-5 minute, 4-0 seconds / 2; local time.
// ---------------------------------------------------------------------------------------

namespace {

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

constexpr uint32_t kDosMinimum = (0u << 25) | (1u << 21) | (1u << 16);  // 1980-01-01 00:00:00
constexpr uint32_t kDosMaximum =
    (127u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u;  // 2107-12-31

}  // namespace

std::optional<int64_t> DosToUnixTime(uint32_t dosDateTime) {
  const int year = 1980 + static_cast<int>(dosDateTime >> 25);
  const int month = (dosDateTime >> 21) & 0x0F;
  const int day = (dosDateTime >> 16) & 0x1F;
  const int hour = (dosDateTime >> 11) & 0x1F;
  const int minute = (dosDateTime >> 5) & 0x3F;
  const int second = (dosDateTime & 0x1F) * 2;
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 58) {
    return std::nullopt;
  }
  return detail::LocalToUnix({year, month, day, hour, minute, second});
}

uint32_t UnixToDosTime(int64_t unixSeconds) {
  // Far outside the DOS range no conversion is needed (and some systems' would fail).
  constexpr int64_t kYear = 366LL * 86400;
  if (unixSeconds < 315532800 - kYear) return kDosMinimum;     // before 1979
  if (unixSeconds > 4354819200LL + kYear) return kDosMaximum;  // after 2108
  const auto local = detail::UnixToLocal(unixSeconds);
  if (!local) return unixSeconds < 0 ? kDosMinimum : kDosMaximum;
  if (local->year < 1980) return kDosMinimum;
  if (local->year > 2107) return kDosMaximum;
  return (static_cast<uint32_t>(local->year - 1980) << 25) |
         (static_cast<uint32_t>(local->month) << 21) | (static_cast<uint32_t>(local->day) << 16) |
         (static_cast<uint32_t>(local->hour) << 11) | (static_cast<uint32_t>(local->minute) << 5) |
         static_cast<uint32_t>(local->second / 2);
}

// ---------------------------------------------------------------------------------------
// Shell links through the backend's files
// ---------------------------------------------------------------------------------------

std::optional<ShellLinkData> ReadShellLink(const std::string& linkPath) {
  auto file = File::Open(linkPath, File::Mode::Read);
  if (!file) return std::nullopt;
  const int64_t size = file->Size();
  // A shell link is a few hundred bytes; anything huge is not one.
  if (size < 0 || size > (1 << 20)) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (file->Read(bytes.data(), size) != size) return std::nullopt;
  return shelllink::Parse(bytes);
}

}  // namespace platform
