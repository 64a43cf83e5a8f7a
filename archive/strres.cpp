// Message tables: loading a table resource, walking its entries, and the cache of loaded
// tables by name.
#include "archive/strres.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "platform/exceptions.h"
#include "platform/platform.h"
#include "platform/resource.h"

namespace archive {
namespace {

// The resource type under which every message table is looked up; the table's name is the resource
// name.
constexpr const char* kTableType = "S_StringTable";

}  // namespace

// Walking stops at the end entry, and also where the resource's bytes end, so a damaged
// table is never read past its end.

TS_StringResource::TS_StringResource(std::string_view name) {
  if (!name.empty()) Load(name);
}

TS_StringResource::~TS_StringResource() {
  Unload();
}

// An entry is two id bytes, one length byte L and L text bytes, so the next one starts 3 + L bytes
// on: an entry at offset 10 with L = 5 is followed by one at 18. When fewer than three bytes are
// left, or a length runs past the resource, the end pointer is returned, so the walk stops.
const uint8_t* TS_StringResource::NextEntry(const uint8_t* entry) const {
  const auto* end = reinterpret_cast<const uint8_t*>(resource_.data() + resource_.size());
  if (end - entry < 3) return end;
  const uint8_t* next = entry + 3 + entry[2];
  return next > end ? end : next;
}

// Walks from locked_, so nothing is found unless Lock has run. Returns the first entry whose id is
// 0 or `id`, and null when the bytes end before such an entry.
const uint8_t* TS_StringResource::FindEntry(uint16_t id) const {
  const auto* end = reinterpret_cast<const uint8_t*>(resource_.data() + resource_.size());
  const uint8_t* entry = locked_;
  while (entry != nullptr && end - entry >= 3) {
    uint16_t entryId = static_cast<uint16_t>(entry[0] | (entry[1] << 8));
    if (entryId == 0 || entryId == id) return entry;
    entry = NextEntry(entry);
  }
  return nullptr;
}

void TS_StringResource::Load(std::string_view name) {
  Unload();
  std::optional<std::string_view> data = platform::FindProgramResource(kTableType, name);
  if (!data) throw platform::Exception("No such string resource: " + std::string(name));
  resource_ = *data;
}

void TS_StringResource::Unload() {
  Unlock();
  resource_ = {};
}

void TS_StringResource::Lock() {
  if (resource_.data() == nullptr) throw platform::EOutOfResources("Cannot lock string resource");
  locked_ = reinterpret_cast<const uint8_t*>(resource_.data());
}

void TS_StringResource::Unlock() {
  locked_ = nullptr;
}

std::string TS_StringResource::GetString(uint16_t id) {
  // Lock raises when nothing is loaded; the try below clears locked_ again when the conversion
  // throws.
  Lock();
  std::string text;
  try {
    const auto* end = reinterpret_cast<const uint8_t*>(resource_.data() + resource_.size());
    const uint8_t* entry = FindEntry(id);
    // Id 0 is the end entry and gives empty text. The length is capped at the bytes left: a length
    // byte of 10 with four bytes behind the entry's header reads four.
    if (entry != nullptr && (entry[0] | entry[1]) != 0) {
      size_t length = std::min<size_t>(entry[2], static_cast<size_t>(end - entry - 3));
      text = platform::Cp1251ToUtf8(
          std::string_view(reinterpret_cast<const char*>(entry + 3), length));
    }
  } catch (...) {
    Unlock();
    throw;
  }
  Unlock();
  return text;
}

std::string GetStringResource(std::string_view tableName, uint16_t id) {
  // One loaded table per name, for the life of the program.
  static std::once_flag registered;
  std::call_once(registered, RegisterMessageTables);
  struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const {
      return platform::AsciiUpper(a) < platform::AsciiUpper(b);
    }
  };
  static std::map<std::string, std::unique_ptr<TS_StringResource>, NoCase> cache;
  auto it = cache.find(std::string(tableName));
  if (it == cache.end()) {
    // A table that cannot be loaded throws from the constructor before emplace, so nothing is
    // cached and a later call tries again.
    auto table = std::make_unique<TS_StringResource>(tableName);
    it = cache.emplace(std::string(tableName), std::move(table)).first;
  }
  return it->second->GetString(id);
}

}  // namespace archive
