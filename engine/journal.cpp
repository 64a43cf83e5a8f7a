// The run journal's file: writing records and reading them back.
#include "engine/journal.h"

#include <cstdio>

#include "decode/crc32.h"

namespace engine {

namespace {

using Kind = JournalRecord::Kind;

// The version line is this prefix followed by kJournalVersion in decimal, as in SETUP-JOURNAL 1.
constexpr std::string_view kVersionLinePrefix = "SETUP-JOURNAL ";

// One table serves both lookups by linear search; each word must stay unique, or reading would map
// it to the first kind listed.
const std::pair<Kind, std::string_view> kKindWords[] = {
    {Kind::InstallDir, "install-dir"},
    {Kind::InstallDirMade, "install-dir-made"},
    {Kind::Staging, "staging"},
    {Kind::Backups, "backups"},
    {Kind::Folder, "folder"},
    {Kind::NewFile, "new-file"},
    {Kind::ReplacedFile, "replaced-file"},
    {Kind::NewSystemFile, "new-system-file"},
    {Kind::ReplacedSystemFile, "replaced-system-file"},
    {Kind::NewKey, "new-key"},
    {Kind::KeyValue, "key-value"},
    {Kind::KeyNoValue, "key-no-value"},
    {Kind::NewLink, "new-link"},
    {Kind::ReplacedLink, "replaced-link"},
    {Kind::Commit, "commit"},
    {Kind::Abandon, "abandon"},
};

// CrcUpdate starts from all ones and the result is inverted; Add and ParseRecord both go through
// here, so they agree on every line.
uint32_t Crc(std::string_view text) {
  return ~decode::CrcUpdate(0xFFFFFFFFu, reinterpret_cast<const uint8_t*>(text.data()),
                            text.size());
}

// "%", blanks and control characters as %XX; an empty field as "%" alone, so that every
// field has at least one character.
std::string Escape(std::string_view field) {
  if (field.empty()) return "%";
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(field.size());
  for (unsigned char c : field) {
    // Bytes up to and including the blank, % itself and DEL are escaped, while bytes of 0x80 and
    // above pass unchanged: a b% gives a%20b%25. Because % is always escaped, a lone % can only
    // mean an empty field.
    if (c <= ' ' || c == '%' || c == 0x7F) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::string> Unescape(std::string_view field) {
  if (field == "%") return std::string();
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '%') {
      out += field[i];
      continue;
    }
    // Two characters must follow the %: for a field %4 (size 2, i 0) the check fails and the field
    // is rejected. Lower-case hex digits are accepted too.
    if (i + 2 >= field.size()) return std::nullopt;
    const int high = HexDigit(field[i + 1]);
    const int low = HexDigit(field[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

// One record line without its CRC and line end.
std::string RecordText(const JournalRecord& record) {
  std::string text = JournalKindWord(record.kind);
  text += ' ';
  text += Escape(record.path);
  // Only KeyValue and ReplacedLink carry the data field; for other kinds data is not written and
  // reads back empty.
  if (record.kind == Kind::KeyValue || record.kind == Kind::ReplacedLink) {
    text += ' ';
    text += Escape(record.data);
  }
  return text;
}

std::optional<JournalRecord> ParseRecord(std::string_view line) {
  // The shortest valid line is eight CRC digits, a blank and one character, with the blank right
  // after the digits.
  if (line.size() < 10 || line[8] != ' ') return std::nullopt;
  uint32_t crc = 0;
  for (int i = 0; i < 8; ++i) {
    const int digit = HexDigit(line[i]);
    if (digit < 0) return std::nullopt;
    crc = crc * 16 + static_cast<uint32_t>(digit);
  }
  const std::string_view text = line.substr(9);
  // The CRC covers everything after the blank, the same text Add checksums, so a line cut short or
  // altered fails here.
  if (Crc(text) != crc) return std::nullopt;

  std::vector<std::string_view> fields;
  // Splits on every blank; escaped fields contain none, so the count is exact, and at least one
  // field is always pushed, so fields[0] exists.
  for (size_t start = 0;;) {
    const size_t end = text.find(' ', start);
    fields.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  const auto kind = JournalKindFromWord(fields[0]);
  if (!kind) return std::nullopt;
  const bool withData = *kind == Kind::KeyValue || *kind == Kind::ReplacedLink;
  // Three fields for kinds with data, two otherwise; any extra or missing field rejects the line.
  if (fields.size() != (withData ? 3u : 2u)) return std::nullopt;
  JournalRecord record{*kind, {}, {}};
  auto path = Unescape(fields[1]);
  if (!path) return std::nullopt;
  record.path = std::move(*path);
  if (withData) {
    auto data = Unescape(fields[2]);
    if (!data) return std::nullopt;
    record.data = std::move(*data);
  }
  return record;
}

}  // namespace

std::string JournalKindWord(Kind kind) {
  for (const auto& [k, word] : kKindWords) {
    if (k == kind) return std::string(word);
  }
  return "?";
}

std::optional<Kind> JournalKindFromWord(std::string_view word) {
  for (const auto& [k, w] : kKindWords) {
    if (w == word) return k;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------------------

JournalWriter::JournalWriter(std::string path, std::unique_ptr<platform::File> file)
    : path_(std::move(path)), file_(std::move(file)) {}

std::unique_ptr<JournalWriter> JournalWriter::Create(const std::string& path,
                                                     platform::FsError* error) {
  auto file = platform::File::Open(path, platform::File::Mode::Create, error);
  if (!file) return nullptr;
  std::unique_ptr<JournalWriter> writer(new JournalWriter(path, std::move(file)));
  // The version line goes to the disk at once, so a journal that exists starts with it.
  writer->pending_ = std::string(kVersionLinePrefix) + std::to_string(kJournalVersion) + "\r\n";
  // On failure the writer is dropped with its file object, and the file created at path is left in
  // place.
  if (!writer->Flush()) {
    if (error) *error = writer->LastError();
    return nullptr;
  }
  return writer;
}

void JournalWriter::Add(Kind kind, const std::string& path, const std::string& data) {
  const std::string text = RecordText({kind, path, data});
  char crc[16];
  // The eight hex digits and a blank take nine characters plus the NUL, within the sixteen-byte
  // buffer.
  std::snprintf(crc, sizeof crc, "%08X ", static_cast<unsigned>(Crc(text)));
  pending_ += crc;
  pending_ += text;
  pending_ += "\r\n";
}

bool JournalWriter::Flush() {
  // After Close every Flush fails without changing error_.
  if (!file_) return false;
  const auto size = static_cast<int64_t>(pending_.size());
  // On a short write pending_ is kept and error_ is set to a value other than None.
  if (size > 0 && file_->Write(pending_.data(), size) != size) {
    error_ = file_->LastError() == platform::FsError::None ? platform::FsError::Other
                                                             : file_->LastError();
    return false;
  }
  pending_.clear();
  error_ = file_->Flush();
  if (error_ != platform::FsError::None) return false;
  // The journal's own entry in its folder must be on the disk too, once.
  if (flushes_ == 0) {
    // The folder is the path up to its last backslash, flushed only after the first successful
    // flush; a path without a backslash skips this.
    const size_t slash = path_.rfind('\\');
    if (slash != std::string::npos) platform::FlushFolder(path_.substr(0, slash));
  }
  ++flushes_;
  return true;
}

void JournalWriter::Close() {
  file_.reset();
}

// ---------------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------------

JournalContents ParseJournal(std::string_view bytes) {
  JournalContents contents;
  size_t end = bytes.find('\n');
  if (end == std::string_view::npos) return contents;  // not even the version line
  std::string_view first = bytes.substr(0, end);
  if (first.ends_with('\r')) first.remove_suffix(1);
  if (!first.starts_with(kVersionLinePrefix)) return contents;
  const std::string_view number = first.substr(kVersionLinePrefix.size());
  int version = 0;
  for (char c : number) {
    // Stops before version * 10 could overflow: a number past 100000, or any character that is not
    // a digit, leaves the journal Unreadable.
    if (c < '0' || c > '9' || version > 100000) return contents;
    version = version * 10 + (c - '0');
  }
  // SETUP-JOURNAL with no digits after it stays Unreadable rather than becoming version 0.
  if (number.empty()) return contents;
  contents.version = version;
  if (version != kJournalVersion) {
    // Another version is reported with its number, but none of its records are parsed.
    contents.state = JournalContents::State::UnknownVersion;
    return contents;
  }
  contents.state = JournalContents::State::Read;
  // Each record line must end with LF; the loop ends cleanly when that LF is the file's last byte.
  for (size_t start = end + 1; start < bytes.size(); start = end + 1) {
    end = bytes.find('\n', start);
    if (end == std::string_view::npos) {  // the last line was not finished
      contents.state = JournalContents::State::Damaged;
      break;
    }
    std::string_view line = bytes.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    auto record = ParseRecord(line);
    // The first bad line ends reading; later lines are not taken even if valid, so records are
    // always an unbroken prefix in file order.
    if (!record) {
      contents.state = JournalContents::State::Damaged;
      break;
    }
    contents.records.push_back(std::move(*record));
  }
  return contents;
}

JournalContents ReadJournal(const std::string& path) {
  auto file = platform::File::Open(path, platform::File::Mode::Read);
  if (!file) return {};
  const int64_t size = file->Size();
  // Sizes over 64 MiB or below zero, a file that will not open and a short read all give the
  // default contents, whose state is Unreadable.
  if (size < 0 || size > (int64_t{64} << 20)) return {};  // a run's journal is far smaller
  std::string bytes(static_cast<size_t>(size), '\0');
  if (file->Read(bytes.data(), size) != size) return {};
  return ParseJournal(bytes);
}

}  // namespace engine
