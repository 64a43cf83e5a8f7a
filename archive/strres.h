// Message tables: resources of type "S_StringTable" carried in the program, each a sequence
// of entries (16-bit little-endian id, one-byte text length L, L bytes of ANSI text) ended by
// an entry whose id is 0. `GetStringResource` reads them through a cache of one
// `TS_StringResource` per table name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace archive {

// The ids of table "S_Stream", the messages of TS_BufferStream.
enum StreamMessage : uint16_t {
  kSeekErrorMessage = 1,        // "Seek error"
  kSeekOriginMessage = 2,       // "Invalid seek origin (%d)"
  kPutbackOverflowMessage = 3,  // "Putback overflow"
};

class TS_StringResource {
 public:
  // Loads table `name` when one is given.
  explicit TS_StringResource(std::string_view name = {});
  virtual ~TS_StringResource();
  TS_StringResource(const TS_StringResource&) = delete;
  TS_StringResource& operator=(const TS_StringResource&) = delete;

  // The entry after `entry` (entry + 3 + L).
  virtual const uint8_t* NextEntry(const uint8_t* entry) const;
  // The entry with `id`, or the end entry (id 0) when the table has none.
  virtual const uint8_t* FindEntry(uint16_t id) const;
  // Raises platform::Exception "No such string resource: %s" when the program has no such
  // table.
  virtual void Load(std::string_view name);
  virtual void Unload();
  // Raises EOutOfResources "Cannot lock string resource" when nothing is loaded.
  virtual void Lock();
  virtual void Unlock();

  // The text of entry `id` in UTF-8; empty when the table has no such entry.
  std::string GetString(uint16_t id);

 private:
  std::string_view resource_;        // the loaded table
  const uint8_t* locked_ = nullptr;  // absent while unlocked
};

// The text of entry `id` of table `tableName` (letter case of the name ignored).
std::string GetStringResource(std::string_view tableName, uint16_t id);

// Registers the tables this library carries with the platform's resource registry (a no-op
// for the lookup on Windows, where the module's own resources answer).
void RegisterMessageTables();

}  // namespace archive
