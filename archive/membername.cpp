// The safety test of member names (see membername.h).
#include "archive/membername.h"

#include <string>

#include "platform/platform.h"

namespace archive {
namespace {

bool IsDeviceName(std::string_view component) {
  // The part before the first dot, without trailing blanks, is what Windows compares.
  std::string base(component.substr(0, component.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  base = platform::AsciiUpper(base);
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
  return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
         base[3] >= '1' && base[3] <= '9';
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
    if (c == ':' &&
        !(i == 1 && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))))
      return false;
  }
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('\\', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view component = name.substr(start, end - start);
    if (start == 0 && component.size() == 2 && component[1] == ':') component = {};
    if (Climbs(component) || IsDeviceName(component)) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace archive
