// Windows path helpers: pure text operations on UTF-8 Windows paths.
#include "platform/winpath.h"

namespace winpath {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// True for "C:" and "C:foo" alike, so a drive-relative path also has a drive.
bool HasDrive(std::string_view p) {
  return p.size() >= 2 && p[1] == ':' &&
         ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

// Index of the last separator, or npos.
size_t LastSeparator(std::string_view p) {
  return p.find_last_of("\\/");
}

}  // namespace

// Adds one backslash unless the folder already ends in a separator. It drops any leading
// separators of the name, so Join("C:\a", "\b") and Join("C:\a\", "b") both give "C:\a\b".
std::string Join(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  if (name.empty()) return std::string(folder);
  std::string out(folder);
  if (!IsSeparator(out.back())) out += '\\';
  size_t skip = 0;
  while (skip < name.size() && IsSeparator(name[skip])) ++skip;
  out.append(name.substr(skip));
  return out;
}

std::string FolderOf(std::string_view path) {
  size_t sep = LastSeparator(path);
  // "C:\a\b" gives "C:\a", "C:\a" and "C:a" give "C:", and a bare "a" gives "".
  if (sep == std::string_view::npos) return HasDrive(path) ? std::string(path.substr(0, 2)) : "";
  return std::string(path.substr(0, sep));
}

std::string FileNameOf(std::string_view path) {
  size_t sep = LastSeparator(path);
  if (sep != std::string_view::npos) return std::string(path.substr(sep + 1));
  // "C:a" gives "a", and "C:" gives "".
  return std::string(HasDrive(path) ? path.substr(2) : path);
}

std::string ExtensionOf(std::string_view path) {
  std::string name = FileNameOf(path);
  size_t dot = name.rfind('.');
  // The result keeps the dot and looks only at the last one: "a.tar.gz" gives ".gz", and a name
  // with no dot gives "".
  return dot == std::string::npos ? "" : name.substr(dot);
}

std::string ChangeExtension(std::string_view path, std::string_view extension) {
  size_t nameStart = LastSeparator(path);
  // A dot counts only when it lies within the file name, so "C:\a.b\c" with ".txt" gives
  // "C:\a.b\c.txt".
  nameStart = nameStart == std::string_view::npos ? (HasDrive(path) ? 2 : 0) : nameStart + 1;
  size_t dot = path.rfind('.');
  std::string out(dot != std::string_view::npos && dot >= nameStart ? path.substr(0, dot) : path);
  // The extension is appended as given, so the caller supplies its dot.
  out.append(extension);
  return out;
}

std::string DropTrailingBackslash(std::string_view path) {
  // At most one backslash is removed, and a trailing "/" stays.
  if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return std::string(path);
}

bool IsDriveRoot(std::string_view path) {
  // Matches "C:", "C:\" and "C:/" only.
  return HasDrive(path) && (path.size() == 2 || (path.size() == 3 && IsSeparator(path[2])));
}

bool IsAbsolute(std::string_view path) {
  // "C:foo" counts as absolute here but not as fully qualified below. "\\server\share" is both.
  return HasDrive(path) || (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]));
}

bool IsFullyQualified(std::string_view path) {
  return (HasDrive(path) && path.size() >= 3 && IsSeparator(path[2])) ||
         (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]));
}

std::string ToBackslashes(std::string_view path) {
  std::string out(path);
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

std::string DosDeviceName(std::string_view name) {
  const size_t stop = name.find_first_of(".:");
  // The device part ends at the first "." or ":", and trailing spaces are ignored. For example
  // "com1 .txt" gives base "com1".
  std::string_view base = name.substr(0, stop);
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  std::string upper(base);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // Compared without regard to case, but the base is returned in its own case.
  if (upper == "AUX" || upper == "CON" || upper == "NUL" || upper == "PRN")
    return std::string(base);
  // Only COM1 to COM9 and LPT1 to LPT9 count. "COM0" or "COM10" gives "".
  const bool numbered = upper.size() == 4 &&
                        (upper.rfind("COM", 0) == 0 || upper.rfind("LPT", 0) == 0) &&
                        upper[3] >= '1' && upper[3] <= '9';
  return numbered ? std::string(base) : std::string();
}

size_t Utf16Length(std::string_view path) {
  size_t units = 0;
  for (char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    // Each byte that is not a continuation byte (10xxxxxx) starts a character. So "é" (two bytes)
    // counts 1, and a four-byte character counts 2.
    if ((byte & 0xC0) != 0x80) ++units;  // a lead byte starts a character
    if ((byte & 0xF8) == 0xF0) ++units;  // four-byte characters take a surrogate pair
  }
  return units;
}

bool IsShortName(std::string_view name) {
  const size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  // A base of 1 to 8 characters and an extension of at most 3 are required. A trailing dot, as in
  // "A.", is refused.
  if (base.empty() || base.size() > 8 || extension.size() > 3 ||
      (dot != std::string_view::npos && extension.empty()))
    return false;
  for (std::string_view part : {base, extension}) {
    for (const char c : part) {
      const auto u = static_cast<unsigned char>(c);
      // Only printable ASCII other than space and the listed signs may appear. Since "." is among
      // them, "a.b.c" fails on its extension "b.c". Lowercase letters are accepted.
      if (u <= 0x20 || u >= 0x7F ||
          std::string_view("\"*+,./:;<=>?[\\]|").find(c) != std::string_view::npos)
        return false;
    }
  }
  return true;
}

}  // namespace winpath
