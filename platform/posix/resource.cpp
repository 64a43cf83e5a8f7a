// Program resources on POSIX: a registry filled by the units that carry resources.
#include "platform/resource.h"

#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {
namespace {

struct Entry {
  std::string type;
  std::string name;
  // Only a view: the bytes are not copied, so they must stay alive while lookups may return them.
  std::string_view data;
};

// A function-local static is built on first call, so registrations made during other units' static
// initialization find it ready whatever their order.
std::vector<Entry>& Registry() {
  static std::vector<Entry> entries;
  return entries;
}

}  // namespace

void RegisterProgramResource(std::string_view type, std::string_view name, std::string_view data) {
  for (Entry& e : Registry()) {
    // Case is ignored, so registering "rcdata"/"MSG" after "RCDATA"/"Msg" replaces that entry's
    // bytes, keeping its first spelling, rather than adding a duplicate.
    if (AsciiUpper(e.type) == AsciiUpper(type) && AsciiUpper(e.name) == AsciiUpper(name)) {
      e.data = data;
      return;
    }
  }
  Registry().push_back({std::string(type), std::string(name), data});
}

std::optional<std::string_view> FindProgramResource(std::string_view type, std::string_view name) {
  for (const Entry& e : Registry())
    if (AsciiUpper(e.type) == AsciiUpper(type) && AsciiUpper(e.name) == AsciiUpper(name))
      return e.data;
  return std::nullopt;
}

}  // namespace platform
