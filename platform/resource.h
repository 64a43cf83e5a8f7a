// Resources carried in the program: named blocks of bytes of a named type, such as the
// archive reader's message tables.
//
// On Windows they are the module's own resources, compiled into the executable from .rc
// files (FindResource / LoadResource / LockResource). Elsewhere a program has no resource
// section, so the units that carry resources register the same bytes at start-up, and the
// lookup answers from that registry. Names and types are compared without regard to letter
// case, as Windows does.
#pragma once

#include <optional>
#include <string_view>

namespace platform {

// The bytes of resource `name` of type `type`, valid for the life of the program; nullopt
// when the program carries no such resource.
std::optional<std::string_view> FindProgramResource(std::string_view type, std::string_view name);

// POSIX: adds a resource to the registry (the bytes must outlive the program's use of them).
// Windows: does nothing, the module carries its resources.
void RegisterProgramResource(std::string_view type, std::string_view name, std::string_view data);

}  // namespace platform
