// The full-path rules of Windows (GetFullPathName) applied to text, with the current folder
// that the drive map gives the process (a host folder seen through its drive letter).
#include <vector>

#include "platform/platform.h"
#include "platform/winpath.h"

namespace platform {
namespace {

bool HasDrive(const std::string& p) {
  return p.size() >= 2 && p[1] == ':' &&
         ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

bool SameLetter(char a, char b) {
  return (a | 0x20) == (b | 0x20);
}

// Splits an absolute path into its root ("C:" or "\\server\share") and the rest below it.
void SplitRoot(const std::string& path, std::string* root, std::string* rest) {
  if (path.rfind("\\\\", 0) == 0) {
    size_t end = path.find('\\', 2);                               // after the server
    if (end != std::string::npos) end = path.find('\\', end + 1);  // after the share
    *root = path.substr(0, end);
    *rest = end == std::string::npos ? std::string() : path.substr(end);
    return;
  }
  *root = path.substr(0, 2);
  *rest = path.substr(2);
}

// The path made absolute, not yet resolved: relative forms joined to the current folder.
std::string Anchored(const std::string& path) {
  if (path.rfind("\\\\", 0) == 0) return path;
  if (HasDrive(path)) {
    if (path.size() > 2 && path[2] == '\\') return path;
    const std::string current = CurrentDirectory();
    const std::string base =
        !current.empty() && SameLetter(current[0], path[0]) ? current : path.substr(0, 2);
    return base + "\\" + path.substr(2);
  }
  const std::string current = CurrentDirectory();
  if (!path.empty() && path[0] == '\\') {
    std::string root, rest;
    SplitRoot(current, &root, &rest);
    return root + path;
  }
  return current + "\\" + path;
}

}  // namespace

std::optional<std::string> FullPathName(const std::string& input) {
  if (input.empty() || !IsValidUtf8(input)) return std::nullopt;
  const std::string path = winpath::ToBackslashes(input);
  if (path.rfind("\\\\.\\", 0) == 0 || path.rfind("\\\\?\\", 0) == 0) return path;
  const std::string device = winpath::DosDeviceName(winpath::FileNameOf(path));
  if (!device.empty()) return "\\\\.\\" + device;

  std::string root, rest;
  SplitRoot(Anchored(path), &root, &rest);
  const bool endsWithSeparator = !rest.empty() && rest.back() == '\\';
  std::vector<std::string> names;
  size_t start = 0;
  while (start < rest.size()) {
    size_t end = rest.find('\\', start);
    if (end == std::string::npos) end = rest.size();
    std::string name = rest.substr(start, end - start);
    start = end + 1;
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    names.push_back(std::move(name));
  }
  std::string out = root;
  for (size_t i = 0; i < names.size(); ++i) {
    std::string name = names[i];
    const bool folder = i + 1 < names.size() || endsWithSeparator;
    if (folder && name.back() == '.') name.pop_back();
    out += "\\" + name;
  }
  if (endsWithSeparator || names.empty()) {
    out += "\\";
  } else {
    while (out.size() > root.size() && (out.back() == '.' || out.back() == ' ')) out.pop_back();
  }
  return out;
}

}  // namespace platform
