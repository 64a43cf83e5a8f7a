// The safety test of member names (see membername.h).
#include "archive/membername.h"

#include <string>

#include "platform/platform.h"
#include "platform/winpath.h"

namespace archive {
namespace {

bool IsAsciiLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A name Windows keeps for a device: the devices of the full-path rules (CON, NUL, COM1 ...)
// and the further names it reserves, which those rules leave alone: CONIN$, CONOUT$,
// CLOCK$, COM0 and LPT0, and COM or LPT with the superscript digits one to three.
bool IsDeviceName(std::string_view component) {
  if (!winpath::DosDeviceName(component).empty()) return true;
  // The part before the first dot, without trailing blanks, is what Windows compares.
  std::string base(component.substr(0, component.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  base = platform::AsciiUpper(base);
  if (base == "CONIN$" || base == "CONOUT$" || base == "CLOCK$" || base == "COM0" || base == "LPT0")
    return true;
  if (base.size() < 4 || (base.compare(0, 3, "COM") != 0 && base.compare(0, 3, "LPT") != 0))
    return false;
  const std::string_view digit = std::string_view(base).substr(3);
  return digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3";  // UTF-8 of ¹ ² ³
}

// "..", "...", ". ." and the like: Windows drops trailing dots and blanks, so any component
// of only dots and blanks with two dots or more climbs.
bool Climbs(std::string_view component) {
  int dots = 0;
  for (char c : component) {
    if (c == '.')
      ++dots;
    else if (c != ' ')
      return false;
  }
  return dots >= 2;
}

}  // namespace

bool IsSafeMemberName(std::string_view name) {
  for (size_t i = 0; i < name.size(); ++i) {
    auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F) return false;
    if (c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*') return false;
    if (c == ':' && !(i == 1 && IsAsciiLetter(name[0]))) return false;
  }
  // A leading drive is only a prefix: what follows it ("..\x" in "C:..\x") is a path that
  // the destination folder receives like any other.
  if (name.size() >= 2 && name[1] == ':') name.remove_prefix(2);
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('\\', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view component = name.substr(start, end - start);
    if (Climbs(component) || IsDeviceName(component)) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace archive
