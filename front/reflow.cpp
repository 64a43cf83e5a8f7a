// Re-flowing text lines into paragraphs.
#include "front/reflow.h"

namespace front {
namespace {

// Every byte at or below the space counts as blank, which covers tabs, CR and LF. UTF-8 bytes of
// Cyrillic text are above 0x7F as unsigned, so they never match.
bool IsBlankOrControl(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlankOrControl(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlankOrControl(s.back())) s.remove_suffix(1);
  return s;
}

bool StartsWithCopyright(std::string_view trimmed) {
  constexpr std::string_view kWord = "COPYRIGHT";
  if (trimmed.size() < kWord.size()) return false;
  for (size_t i = 0; i < kWord.size(); ++i) {
    char c = trimmed[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != kWord[i]) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> SplitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    // A CR followed by LF is consumed as one line end. So "a\r\nb" gives "a" and "b", while
    // "a\r\r" gives "a" and "".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::vector<std::string> ReflowLines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  std::string paragraph;
  for (const std::string& line : lines) {
    const std::string_view trimmed = Trim(line);
    const bool breaks = line.empty() || trimmed.starts_with('-') || trimmed.starts_with('*') ||
                        StartsWithCopyright(trimmed);
    if (breaks) {
      if (!paragraph.empty()) out.push_back(paragraph);
      // The empty entry is added to the output, and paragraph becomes empty, so the next line
      // starts afresh.
      if (line.empty()) out.emplace_back();
      paragraph = line;
    } else if (paragraph.empty()) {
      paragraph = line;
    } else {
      // Continuation lines join with one blank: "Hello" followed by "  world" gives "Hello world".
      paragraph += ' ';
      paragraph += trimmed;
    }
  }
  if (!paragraph.empty()) out.push_back(paragraph);
  return out;
}

}  // namespace front
