// File streams and the small helpers of the archive reader: `TFileStream` over the
// platform's files, `TLFNFileStream` (a buffered stream that opens and owns its file),
// percentages, the DOS date-time clamp, separator conversion and message formatting.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "archive/bufstream.h"
#include "platform/platform.h"

namespace archive {

// File modes of TLFNFileStream.
constexpr uint16_t fmOpenRead = 0x0000;              // read (a volume of a spanned set)
constexpr uint16_t fmOpenReadShareDenyWrite = 0x20;  // read, other writers denied (an archive)
constexpr uint16_t fmCreate = 0xFFFF;                // create or empty (an extracted file)
// Create or empty, and movable while open (TFileStream::MoveTo): an extracted file that
// OnEndUnZip's handler moves to its place through the component.
constexpr uint16_t fmCreateMovable = 0xFFFE;

// An unbuffered stream over one open platform file. The position is kept here, so asking
// for it costs no system call. Its exceptions carry the system's reason and the file's name
// as their cause (platform::FileErrorCause); a short write is no exception here (the
// buffered stream above counts it), and LastError tells why it came short.
class TFileStream : public TStream {
 public:
  // Raises EFOpenError, or EFCreateError for fmCreate, when the file cannot be opened.
  TFileStream(const std::string& fileName, uint16_t mode);
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, int origin) override;
  std::optional<int64_t> LastWriteTime() { return file_->LastWriteTime(); }
  platform::FsError SetTimeAndAttributes(std::optional<int64_t> unixSeconds,
                                         std::optional<uint32_t> attributes) {
    return file_->SetTimeAndAttributes(unixSeconds, attributes);
  }
  // Why the last failed or short read, write or seek stopped (platform::File::LastError).
  platform::FsError LastError() const { return file_->LastError(); }
  const std::string& FileName() const { return fileName_; }
  // Moves the open file (created by this stream) to `to` (platform::File::MoveTo).
  platform::FsError MoveTo(const std::string& to);

 private:
  std::unique_ptr<platform::File> file_;
  std::string fileName_;
  int64_t position_ = 0;
};

// A buffered stream on a file it opens in its constructor and closes in its destructor
// (after the buffered stream has written what it holds).
class TLFNFileStream : public TS_BufferStream {
 public:
  TLFNFileStream(const std::string& fileName, uint16_t mode,
                 int32_t bufferSize = kBufferSizeDefault);
  ~TLFNFileStream() override;
  // The file's last-write time (seconds since 1970, UTC), read from the open file.
  std::optional<int64_t> LastWriteTime() { return file_->LastWriteTime(); }
  // The file's last-write time and attributes (platform::File::SetTimeAndAttributes); write
  // the pending bytes first.
  platform::FsError SetTimeAndAttributes(std::optional<int64_t> unixSeconds,
                                         std::optional<uint32_t> attributes) {
    return file_->SetTimeAndAttributes(unixSeconds, attributes);
  }
  // Why the last failed or short write of the file stopped: the cause a caller gives its
  // write error.
  platform::FsError LastError() const { return file_->LastError(); }
  const std::string& FileName() const { return file_->FileName(); }
  // Moves the open file to `to` (platform::File::MoveTo); write the pending bytes first.
  platform::FsError MoveTo(const std::string& to) { return file_->MoveTo(to); }

 private:
  std::unique_ptr<TFileStream> file_;
};

// Part x 100 / Total rounded to the nearest integer (halves to the even neighbour), at most
// 100; 0 when Total <= 0.
int Percent(int32_t total, int32_t part);
int Percent64(int64_t done, int64_t total);

// Clamps the fields of a DOS date-time (date in the high word): hour at most 24, minute and
// second at most 59, year at most 2099, month 1..12, day 1..31. A value that needs no
// clamping is returned bit for bit.
uint32_t FixDosDateTime(uint32_t dosDateTime);

// Every "/" becomes "\".
void ConvertSeparators(std::string& text);
// The first n characters; the last n characters (the whole text when it is shorter).
std::string LeftStr(std::string_view text, size_t n);
std::string RightStr(std::string_view text, size_t n);

// `format` with its first "%d" (or "%s") replaced by the value.
std::string FormatText(std::string_view format, int64_t value);
std::string FormatText(std::string_view format, std::string_view value);

}  // namespace archive
