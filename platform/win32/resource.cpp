// Program resources on Windows: the executable module's own resources.
#include "platform/resource.h"

#include <windows.h>

#include <string>

#include "platform/platform.h"

namespace platform {

// Both type and name are looked up as strings, never as integer identifiers. The view points into
// the executable's loaded image, which stays mapped for the life of the process, so it is never
// freed.
std::optional<std::string_view> FindProgramResource(std::string_view type, std::string_view name) {
  std::u16string wtype = Utf8ToUtf16(type);
  std::u16string wname = Utf8ToUtf16(name);
  // A null module handle means the executable itself, not any DLL this code might run in.
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC info = FindResourceW(module, reinterpret_cast<LPCWSTR>(wname.c_str()),
                             reinterpret_cast<LPCWSTR>(wtype.c_str()));
  if (info == nullptr) return std::nullopt;
  HGLOBAL loaded = LoadResource(module, info);
  if (loaded == nullptr) return std::nullopt;
  const void* data = LockResource(loaded);
  DWORD size = SizeofResource(module, info);
  if (data == nullptr) return std::nullopt;
  return std::string_view(static_cast<const char*>(data), size);
}

// Does nothing here, because FindProgramResource reads only resources already built into the
// executable.
void RegisterProgramResource(std::string_view, std::string_view, std::string_view) {}

}  // namespace platform
