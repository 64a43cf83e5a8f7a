// Drive C: for the platform tests under Wine: the prefix's own drive, thrown away with it.
// Symbolic links come from CreateSymbolicLinkW where the system (or Wine) really makes them.
#include <windows.h>

#include "platform/platform.h"
#include "tests/platform/scratch.h"

namespace platform_test {

void PrepareTestDrive() {}

bool MakeLink(const std::string& link, const std::string& target, bool folder) {
  const std::u16string wideLink = platform::Utf8ToUtf16(link);
  const std::u16string wideTarget = platform::Utf8ToUtf16(target);
  const DWORD flags =
      (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  const auto* linkName = reinterpret_cast<const wchar_t*>(wideLink.c_str());
  if (!CreateSymbolicLinkW(linkName, reinterpret_cast<const wchar_t*>(wideTarget.c_str()), flags))
    return false;
  // Wine 8 answers success without making anything: only a reparse point there counts.
  const DWORD attributes = GetFileAttributesW(linkName);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace platform_test
