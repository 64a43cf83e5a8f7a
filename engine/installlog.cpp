// The installation log's sink: the lines gathered in memory and the file they go to.
#include "engine/installlog.h"

#include <memory>
#include <mutex>

#include "platform/winpath.h"

namespace engine {

namespace {

// Appends `value` as `width` decimal digits with leading zeros.
void AppendDigits(std::string& out, int value, int width) {
  // Fills from the right one decimal digit per place and keeps only the lowest width digits: 7
  // with width 2 gives 07, 2026 with width 4 gives 2026; widths up to 8 fit the buffer.
  char digits[8];
  for (int i = width - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  out.append(digits, static_cast<size_t>(width));
}

// "2026-12-13 10:41:07.123 +03:00"
void AppendTimeStamp(std::string& out, const platform::LocalTime& t) {
  AppendDigits(out, t.year, 4);
  out += '-';
  AppendDigits(out, t.month, 2);
  out += '-';
  AppendDigits(out, t.day, 2);
  out += ' ';
  AppendDigits(out, t.hour, 2);
  out += ':';
  AppendDigits(out, t.minute, 2);
  out += ':';
  AppendDigits(out, t.second, 2);
  out += '.';
  AppendDigits(out, t.millisecond, 3);
  out += ' ';
  out += t.utcOffsetMinutes < 0 ? '-' : '+';
  // The sign is written on its own and the magnitude split into hours and minutes: an offset of
  // -330 minutes gives -05:30.
  const int offset = t.utcOffsetMinutes < 0 ? -t.utcOffsetMinutes : t.utcOffsetMinutes;
  AppendDigits(out, offset / 60, 2);
  out += ':';
  AppendDigits(out, offset % 60, 2);
}

// Holds the open file and the lines not yet written; every public method takes mutex_, and the
// private ones expect it already held.
class Sink {
 public:
  // For the static instance this runs at program exit, so lines still gathered reach the file
  // then.
  ~Sink() { Close(); }

  bool Open(const std::string& path) {
    std::lock_guard lock(mutex_);
    CloseLocked();
    file_ = platform::File::Open(path, platform::File::Mode::Create);
    static constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
    // The mark is written as three explicit bytes, not the array's size, which would count the
    // terminating NUL; when it cannot be written the file is dropped and Open reports false.
    if (file_ && file_->Write(kByteOrderMark, 3) != 3) file_.reset();
    return file_ != nullptr;
  }

  bool IsOpen() {
    std::lock_guard lock(mutex_);
    return file_ != nullptr;
  }

  void Write(std::string_view text) {
    std::lock_guard lock(mutex_);
    if (!file_) return;
    try {
      // The clock is read under the lock, so lines stand in the file in the order of their time
      // stamps.
      AppendTimeStamp(buffer_, platform::LocalNow());
      buffer_ += ' ';
      const size_t start = buffer_.size();
      buffer_.append(text);
      // Only the appended text is scanned; the time stamp before start never holds CR or LF.
      for (size_t i = start; i < buffer_.size(); ++i) {
        if (buffer_[i] == '\r' || buffer_[i] == '\n') buffer_[i] = ' ';
      }
      buffer_ += "\r\n";
    } catch (...) {  // no memory for the line: the log goes, the run goes on
      TurnOff();
      return;
    }
    // Writes only once more than kFlushBytes have gathered; smaller amounts wait for Flush or
    // Close.
    if (buffer_.size() > InstallLog::kFlushBytes) WriteOut();
  }

  void Flush() {
    std::lock_guard lock(mutex_);
    WriteOut();
  }

  void Close() {
    std::lock_guard lock(mutex_);
    CloseLocked();
  }

 private:
  void CloseLocked() {
    WriteOut();
    file_.reset();
  }

  void WriteOut() {
    if (!file_ || buffer_.empty()) return;
    const auto size = static_cast<int64_t>(buffer_.size());
    if (file_->Write(buffer_.data(), size) != size) {
      TurnOff();
      return;
    }
    buffer_.clear();
  }

  void TurnOff() {
    file_.reset();
    // Swapping with an empty string releases the buffer's memory, which clear would keep.
    std::string().swap(buffer_);
  }

  std::mutex mutex_;
  std::unique_ptr<platform::File> file_;
  std::string buffer_;
};

Sink& TheSink() {
  // Built on first use and destroyed at exit, when its destructor closes the log.
  static Sink sink;
  return sink;
}

}  // namespace

bool InstallLog::Open(const std::string& path) {
  return TheSink().Open(path);
}
bool InstallLog::IsOpen() {
  return TheSink().IsOpen();
}
void InstallLog::Write(std::string_view text) {
  TheSink().Write(text);
}
void InstallLog::Flush() {
  TheSink().Flush();
}
void InstallLog::Close() {
  TheSink().Close();
}

std::string InstallLog::DefaultPath(std::string_view tempFolder, std::string_view program,
                                    const platform::LocalTime& at) {
  // An empty extension strips the old one; the time uses hyphens rather than colons because
  // Windows file names cannot hold colons.
  std::string name = winpath::ChangeExtension(winpath::FileNameOf(program), "");
  name += ' ';
  AppendDigits(name, at.year, 4);
  name += '-';
  AppendDigits(name, at.month, 2);
  name += '-';
  AppendDigits(name, at.day, 2);
  name += ' ';
  AppendDigits(name, at.hour, 2);
  name += '-';
  AppendDigits(name, at.minute, 2);
  name += '-';
  AppendDigits(name, at.second, 2);
  name += ".log";
  return winpath::Join(tempFolder, name);
}

std::string InstallLog::TimeStamp(const platform::LocalTime& at) {
  std::string out;
  AppendTimeStamp(out, at);
  return out;
}

}  // namespace engine
