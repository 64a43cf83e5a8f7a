// Drive C: for the platform tests under Wine: the prefix's own drive, thrown away with it.
// Symbolic links come from CreateSymbolicLinkW where the system (or Wine) has it.
#include <windows.h>

#include "platform/platform.h"
#include "tests/platform/scratch.h"

namespace platform_test {

void PrepareTestDrive() {}

bool MakeLink(const std::string& link, const std::string& target, bool folder) {
  const std::u16string wideLink = platform::Utf8ToUtf16(link);
  const std::u16string wideTarget = platform::Utf8ToUtf16(target);
  const DWORD flags = (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) |
                      SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  return CreateSymbolicLinkW(reinterpret_cast<const wchar_t*>(wideLink.c_str()),
                             reinterpret_cast<const wchar_t*>(wideTarget.c_str()), flags) != 0;
}

}  // namespace platform_test
