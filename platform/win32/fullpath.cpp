// Full paths by the system's own rules.
#include <vector>

#include "platform/win32/wide.h"

namespace platform {

std::optional<std::string> FullPathName(const std::string& path) {
  std::wstring wide;
  if (path.empty() || !win32::ToWide(path, &wide)) return std::nullopt;
  // With no buffer the call returns the size needed including the terminating null, for example 5
  // for "C:\a".
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return std::nullopt;
  std::vector<wchar_t> buffer(needed);
  const DWORD length = GetFullPathNameW(wide.c_str(), needed, buffer.data(), nullptr);
  // On success the length excludes the null (4 for "C:\a"), so a result not below needed means the
  // buffer was too small.
  if (length == 0 || length >= needed) return std::nullopt;
  return win32::FromWide(buffer.data(), length);
}

}  // namespace platform
