// The test that the part of a member's stored name that forms its destination path (after
// the separator conversion) names a plain file inside the destination folder, applied
// before anything is written.
#pragma once

#include <string_view>

namespace archive {

// False when the name has a ".." component (or one of dots and blanks that Windows would
// read as one), also behind a leading drive ("C:..\x", "C: ..\x"), a device name (CON, PRN,
// AUX, NUL, CONIN$, CONOUT$, CLOCK$, COM0-9, LPT0-9 and COM or LPT with a superscript 1-3,
// with or without an extension), a colon anywhere but after a leading drive letter
// (alternate data streams), control characters, or characters Windows refuses in names
// (< > " | ? *). A leading drive or backslash is allowed: such rooted names are placed
// under the destination folder.
bool IsSafeMemberName(std::string_view name);

}  // namespace archive
