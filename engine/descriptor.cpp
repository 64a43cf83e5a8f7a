// The installation descriptor's single instance and the placeholder expansion.
#include "engine/descriptor.h"

#include "platform/platform.h"
#include "platform/winpath.h"

namespace engine {

SetupDescriptor Descriptor;

void ResetDescriptor() {
  // Assigning a fresh instance also releases the skip list held by the unique_ptr.
  Descriptor = SetupDescriptor();
}

std::string VolumeSuffix(int32_t volume) {
  return volume == 1 ? std::string() : std::to_string(volume);
}

std::string ReplacePlaceholder(std::string_view text, std::string_view placeholder,
                               std::string_view value) {
  // An empty placeholder would match at every position without `from` advancing, so the text is
  // returned unchanged.
  if (placeholder.empty()) return std::string(text);
  // ASCII upper-casing keeps every byte position, so offsets found in upperText slice `text`
  // directly.
  const std::string upperText = platform::AsciiUpper(text);
  const std::string upperPlaceholder = platform::AsciiUpper(placeholder);
  std::string out;
  size_t from = 0;
  for (size_t at; (at = upperText.find(upperPlaceholder, from)) != std::string::npos;
       from = at + placeholder.size()) {
    out.append(text.substr(from, at - from));
    out.append(value);
  }
  out.append(text.substr(from));
  return out;
}

std::string ExpandInstallDir(std::string_view text) {
  const std::string& dir = Descriptor.InstallDir;
  // The root gets its backslash only when the text is the placeholder alone; "%INSTALLDIR%\bin"
  // with "D:" becomes "D:\bin" through the plain replacement.
  if (dir.size() == 2 && winpath::IsDriveRoot(dir) &&
      platform::AsciiUpper(text) == kInstallDirPlaceholder)
    return dir + '\\';
  return ReplacePlaceholder(text, kInstallDirPlaceholder, dir);
}

std::string ExpandStartDir(std::string_view text) {
  std::string dir = Descriptor.SourceDir;
  // Unlike ExpandInstallDir, the backslash is added whatever the rest of the text is.
  if (dir.size() == 2 && winpath::IsDriveRoot(dir)) dir += '\\';
  return ReplacePlaceholder(text, kStartDirPlaceholder, dir);
}

}  // namespace engine
