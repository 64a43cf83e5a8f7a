// Reading Windows profile (.ini) files with the rules of the system's profile-string
// service, the same on every build so that a settings file means the same everywhere:
//
// - lines end at LF (a CR before it is dropped); blanks around names and values are removed;
// - "[name]" starts a section; a line before the first section belongs to none;
// - "key=value" lines; the key ends at the first "="; a line without "=" is a key with an
//   empty value; the first line of a key counts, and the first section of a name;
// - section and key names match without regard to letter case (ANSI rules);
// - one pair of matching quotes (" or ') around a value is removed;
// - the value is cut to 2047 characters (a buffer of 2048 with its terminator);
// - a missing file, section or key gives the default, without its trailing blanks.
//
// The file is Windows-1251 text, unless it starts with a UTF-8 or UTF-16LE byte-order mark,
// or is valid UTF-8 with letters beyond ASCII (as a modern editor saves it without a mark):
// Windows-1251 text with such letters is practically never valid UTF-8.
//
// Windows builds use this reader too, not GetPrivateProfileStringW: the system's decodes the
// file with the system's ANSI code page, which is 1251 only on a Russian Windows, and Wine's
// matches Cyrillic section and key names only in their own letter case. On a Russian
// Windows both read the same values (the platform tests compare them under Wine).
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The first `limit` characters of a UTF-8 text.
std::string CutToCharacters(std::string_view utf8, size_t limit) {
  size_t characters = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const bool startsCharacter = (static_cast<uint8_t>(utf8[i]) & 0xC0) != 0x80;
    if (startsCharacter && characters++ == limit) return std::string(utf8.substr(0, i));
  }
  return std::string(utf8);
}

std::string FileText(const std::string& bytes) {
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) return bytes.substr(3);
  if (bytes.rfind("\xFF\xFE", 0) == 0) {
    std::u16string units;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      units += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                     (static_cast<uint8_t>(bytes[i + 1]) << 8));
    }
    return Utf16ToUtf8(units);
  }
  if (IsValidUtf8(bytes)) return bytes;  // ASCII reads the same either way
  return Cp1251ToUtf8(bytes);
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  auto file = File::Open(path, File::Mode::Read);
  if (!file) return std::nullopt;
  std::string bytes;
  char block[8192];
  for (;;) {
    const int64_t got = file->Read(block, sizeof block);
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    bytes.append(block, static_cast<size_t>(got));
  }
  return bytes;
}

std::optional<std::string> FindValue(std::string_view text, std::string_view section,
                                     std::string_view key) {
  bool sectionSeen = false;  // the first section of the name has been passed
  bool inSection = false;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    if (!line.empty() && line.front() == '[') {
      if (inSection) return std::nullopt;  // only the first section of that name counts
      const size_t close = line.find(']');
      const std::string_view name =
          Trim(close == std::string_view::npos ? line.substr(1) : line.substr(1, close - 1));
      inSection = !sectionSeen && AnsiSameText(name, section);
      sectionSeen = sectionSeen || inSection;
      continue;
    }
    if (!inSection || line.empty()) continue;
    const size_t equals = line.find('=');
    const std::string_view name = Trim(line.substr(0, equals));
    if (!AnsiSameText(name, key)) continue;
    std::string_view value =
        equals == std::string_view::npos ? std::string_view{} : Trim(line.substr(equals + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ProfileValue(std::string_view fileBytes, std::string_view section,
                                        std::string_view key) {
  return FindValue(FileText(std::string(fileBytes)), section, key);
}

std::string ReadProfileString(const std::string& file, const std::string& section,
                              const std::string& key, const std::string& defaultValue, bool* cut) {
  std::optional<std::string> value;
  if (const auto bytes = ReadWholeFile(file)) value = ProfileValue(*bytes, section, key);
  if (!value) {
    std::string_view fallback = defaultValue;
    while (!fallback.empty() && fallback.back() == ' ') fallback.remove_suffix(1);
    value = std::string(fallback);
  }
  std::string result = CutToCharacters(*value, kProfileValueLimit);
  if (cut != nullptr) *cut = result.size() < value->size();
  return result;
}

}  // namespace platform
