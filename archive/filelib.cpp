// File streams over the platform's files, and the archive reader's small helpers.
#include "archive/filelib.h"

#include <cmath>

#include "platform/exceptions.h"

namespace archive {

TFileStream::TFileStream(const std::string& fileName, uint16_t mode) : fileName_(fileName) {
  // fmOpenRead, and any value other than the three named ones, opens for reading only.
  platform::File::Mode m = mode == fmCreate                   ? platform::File::Mode::Create
                           : mode == fmCreateMovable          ? platform::File::Mode::CreateMovable
                           : mode == fmOpenReadShareDenyWrite ? platform::File::Mode::ReadDenyWrite
                                                              : platform::File::Mode::Read;
  platform::FsError error = platform::FsError::None;
  file_ = platform::File::Open(fileName, m, &error);
  if (!file_) {
    std::string reason = platform::DescribeFsError(error);
    // The create modes raise EFCreateError and the others EFOpenError. Both carry the platform's
    // reason as text, the error code and the file name.
    if (mode == fmCreate || mode == fmCreateMovable)
      throw platform::EFCreateError("Cannot create file " + fileName + " (" + reason + ")", error,
                                    fileName);
    throw platform::EFOpenError("Cannot open file " + fileName + " (" + reason + ")", error,
                                fileName);
  }
}

platform::FsError TFileStream::MoveTo(const std::string& to) {
  const platform::FsError error = file_->MoveTo(to);
  // The name follows the file only when the move succeeded.
  if (error == platform::FsError::None) fileName_ = to;
  return error;
}

int32_t TFileStream::Read(void* buffer, int32_t count) {
  // A count of zero or less makes no platform read. A negative result raises. A short read at end
  // of file is returned as it is, and the position moves by the bytes actually read.
  int64_t got = count > 0 ? file_->Read(buffer, count) : 0;
  if (got < 0) throw platform::EInOutError("Read error", file_->LastError(), fileName_);
  position_ += got;
  return static_cast<int32_t>(got);
}

int32_t TFileStream::Write(const void* buffer, int32_t count) {
  int64_t put = count > 0 ? file_->Write(buffer, count) : 0;
  // A failed write counts as zero bytes; the caller compares the result with `count` and asks
  // LastError why.
  if (put < 0) put = 0;
  position_ += put;
  return static_cast<int32_t>(put);
}

int64_t TFileStream::Seek(int64_t offset, int origin) {
  // Origin 0 counts from the start, 1 from the position, and any other value from the end. A
  // request for the position (origin 1, offset 0) is answered from the kept position without a
  // system call.
  if (origin == 1 && offset == 0) return position_;
  int64_t target = origin == 0 ? offset : origin == 1 ? position_ + offset : file_->Size() + offset;
  // A target before the start is clamped: at position 10, Seek(-20, 1) goes to 0.
  if (target < 0) target = 0;
  int64_t got = file_->Seek(target, 0);
  if (got < 0) throw platform::EInOutError("Seek error", file_->LastError(), fileName_);
  // The position is what the platform reports, not the target that was asked for.
  position_ = got;
  return position_;
}

TLFNFileStream::TLFNFileStream(const std::string& fileName, uint16_t mode, int32_t bufferSize)
    : TS_BufferStream(nullptr, bufferSize),
      file_(std::make_unique<TFileStream>(fileName, mode)) {
  baseStream_ = file_.get();
}

TLFNFileStream::~TLFNFileStream() {
  // The buffered stream writes what it holds while the file is still open.
  if (Mode() == 2) FlushBuffer();
}

namespace {

int RoundedPercent(long double part, long double total) {
  if (total <= 0) return 0;
  // Example: part 1 of total 8 is 12.5 and rounds to 12; part 3 of 8 is 37.5 and rounds to 38. A
  // part larger than the total is capped at 100.
  long double value = std::nearbyint(part * 100.0L / total);  // ties to even
  return value > 100 ? 100 : static_cast<int>(value);
}

}  // namespace

// Percent takes the total first, while Percent64 takes the part first.
int Percent(int32_t total, int32_t part) {
  return RoundedPercent(part, total);
}

int Percent64(int64_t done, int64_t total) {
  return RoundedPercent(static_cast<long double>(done), static_cast<long double>(total));
}

uint32_t FixDosDateTime(uint32_t dosDateTime) {
  uint32_t time = dosDateTime & 0xFFFF;
  uint32_t date = dosDateTime >> 16;
  // In the time word, halved seconds sit in bits 0-4, the minute in bits 5-10 and the hour in bits
  // 11-15. In the date word, the day sits in bits 0-4, the month in bits 5-8 and the years since
  // 1980 in bits 9-15.
  uint32_t second = 2 * (time & 0x1F), minute = (time >> 5) & 0x3F, hour = time >> 11;
  uint32_t day = date & 0x1F, month = (date >> 5) & 0x0F, year = 1980 + (date >> 9);
  bool clamped = false;
  auto clamp = [&clamped](uint32_t& v, uint32_t low, uint32_t high) {
    if (v > high) v = high, clamped = true;
    if (v < low) v = low, clamped = true;
  };
  // The fields are unsigned, so for hour, minute and second only the upper bounds can apply. The
  // year can reach 2107 and is cut to 2099, and a month or day of 0 is raised to 1.
  clamp(hour, 0, 24);
  clamp(minute, 0, 59);
  clamp(second, 0, 59);
  clamp(year, 1980, 2099);
  clamp(month, 1, 12);
  clamp(day, 1, 31);
  if (!clamped) return dosDateTime;
  // Repacking halves the seconds again: a stored 31 reads as 62, is clamped to 59 and goes back as
  // 29, which reads as 58.
  time = second / 2 + minute * 32 + hour * 2048;
  date = day + month * 32 + (year - 1980) * 512;
  return (date << 16) | time;
}

void ConvertSeparators(std::string& text) {
  for (char& c : text)
    if (c == '/') c = '\\';
}

std::string LeftStr(std::string_view text, size_t n) {
  return std::string(text.substr(0, n));
}

std::string RightStr(std::string_view text, size_t n) {
  // When n is at least the text's length the whole text is returned; otherwise the last n
  // characters.
  return std::string(n >= text.size() ? text : text.substr(text.size() - n));
}

std::string FormatText(std::string_view format, std::string_view value) {
  std::string text(format);
  size_t at = text.find('%');
  // Each '%' is tried in turn, and the first one followed by 'd' or 's' is taken; a '%' as the
  // last character ends the search. Only that one is replaced, with the value as it is: "Disk %d
  // of %d" with 3 gives "Disk 3 of %d".
  while (at != std::string::npos && at + 1 < text.size() && text[at + 1] != 'd' &&
         text[at + 1] != 's')
    at = text.find('%', at + 1);
  if (at != std::string::npos && at + 1 < text.size()) text.replace(at, 2, value);
  return text;
}

std::string FormatText(std::string_view format, int64_t value) {
  // The number is written in decimal, with a minus sign when it is negative.
  return FormatText(format, std::to_string(value));
}

}  // namespace archive
