// The catalogue's records: `TZipHeaderInfo` (one member, filled from a central directory
// record or a local header), `TEndCentral` (the end-of-central-directory record) and
// `TSortedZip` (a sorted list of members in one of eight orders).
//
// Record layouts (ZIP application note, little-endian):
//   local header      30 bytes: signature 50 4B 03 04, version needed @4, flags @6,
//                     method @8, DOS time/date @10, CRC-32 @14, compressed size @18,
//                     uncompressed size @22, name length @26, extra length @28; then the name
//                     and the extra field.
//   central record    46 bytes: signature 50 4B 01 02, version made by @4, version needed @6,
//                     flags @8, method @10, DOS time/date @12, CRC-32 @16, compressed @20,
//                     uncompressed @24, name length @28, extra length @30, comment length @32,
//                     disk start @34, internal attributes @36, external attributes @38,
//                     local header offset @42; then name, extra field and comment.
//   end record        22 bytes: signature 50 4B 05 06, this disk @4, central directory disk
//                     @6, entries on this disk @8, total entries @10, central directory size
//                     @12, its offset @16, comment length @20; then the archive comment.
// Member names are UTF-8 here: "/" becomes "\", then the bytes are decoded from the OEM code
// page, or taken as UTF-8 when flag bit 11 says so.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archive/bufstream.h"
#include "archive/containers.h"

namespace archive {

constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr uint32_t kCentralSignature = 0x02014B50;
constexpr uint32_t kEndSignature = 0x06054B50;
constexpr int kLocalHeaderSize = 30;
constexpr int kCentralHeaderSize = 46;
constexpr int kEndRecordSize = 22;
// The end-record search reads at most this many bytes from the end of the file.
constexpr int kEndSearchWindow = 65528;

inline uint16_t GetU16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// A stored name as the catalogue keeps it: separators converted, decoded to UTF-8.
std::string DecodeMemberName(std::string_view stored, uint16_t flags);

class TZipHeaderInfo : public TPersistent {
 public:
  TZipHeaderInfo() = default;
  const char* ClassName() const override { return "TZipHeaderInfo"; }
  void Clear() { *this = TZipHeaderInfo(); }
  void Assign(const TZipHeaderInfo& source) { *this = source; }
  void AssignTo(TZipHeaderInfo& dest) const { dest = *this; }

  // Reads one central directory record at the stream's position. When `nextDisk` is given
  // and the record is cut short by the end of a volume, it is called to open the next volume
  // (it replaces `stream`) and the rest is read there. On failure the stream is back at the
  // start of the record. The record is taken only when it was read in full: fixed part,
  // name, extra field and comment. The comment's bytes go to `comment` when it is given.
  bool ReadCentral(TS_BufferStream*& stream,
                   const std::function<TS_BufferStream*()>* nextDisk = nullptr,
                   std::string* comment = nullptr);
  // Reads one local header at the stream's position and leaves the stream behind the name.
  bool ReadLocal(TS_BufferStream& stream);

  bool IsEncrypted() const { return (Flags & 1) != 0; }
  bool HasDataDescriptor() const { return (Flags & 8) != 0; }
  bool HasComment() const { return CommentLength != 0; }

  const std::string& FileName() const { return fileName_; }
  const std::string& Directory() const { return directory_; }
  std::string FullName() const { return directory_ + fileName_; }
  void SetFileName(const std::string& value);
  // A non-empty folder gets a trailing "\".
  void SetDirectory(const std::string& value);
  // Splits a converted name into Directory (up to the last "\" or ":") and FileName.
  void SetFullName(const std::string& name);
  const std::optional<std::string>& FileComment() const { return fileComment_; }
  void SetFileComment(const std::optional<std::string>& value);

  uint16_t VersionMadeBy = 20;
  uint16_t VersionNeeded = 20;
  uint16_t Flags = 0;
  uint16_t Method = 8;
  uint32_t DateTime = 0;
  // The DOS date-time as the record holds it, before the clamp: encrypted members with a
  // data descriptor take their password check byte from it.
  uint32_t StoredDateTime = 0;
  uint32_t CRC32 = 0xFFFFFFFF;
  int32_t CompressedSize = 0;
  int32_t UncompressedSize = 0;
  uint16_t FileNameLength = 0;
  uint16_t ExtraLength = 0;
  uint16_t CommentLength = 0;
  uint16_t DiskStart = 0;
  uint16_t InternalAttributes = 1;
  uint32_t ExternalAttributes = 0x20;
  uint32_t RelOffset = 0;
  uint32_t CentralOffset = 0;
  bool Selected = false;

 private:
  void UpdateNameLength();

  std::string fileName_;
  std::string directory_;
  std::optional<std::string> fileComment_;
};

class TEndCentral : public TPersistent {
 public:
  const char* ClassName() const override { return "TEndCentral"; }
  void Clear() { *this = TEndCentral(); }
  void Assign(const TEndCentral& source) { *this = source; }
  void AssignTo(TEndCentral& dest) const { dest = *this; }
  bool HasComment() const { return ZipCommentLength != 0; }

  // Searches the last 65,528 bytes of the stream backwards for the end record; the
  // occurrence nearest the end of the file wins. Fills the fields when found.
  bool FindEndRecord(TStream& stream);

  uint32_t Signature = kEndSignature;
  uint16_t DiskNumber = 0;
  uint16_t CentralDirDisk = 0;
  uint16_t EntriesOnDisk = 0;
  uint16_t TotalEntries = 0;
  uint32_t CentralDirSize = 0;
  uint32_t CentralDirOffset = 0;
  uint16_t ZipCommentLength = 0;
  std::optional<std::string> ZipComment;
  uint32_t ZipCommentPos = 0;
  bool CommentsChanged = false;
};

enum TZipSortMode : uint8_t {
  ByName = 0,
  ByFileName = 1,
  ByDirectoryName = 2,
  ByDate = 3,
  ByCompressedSize = 4,
  ByUnCompressedSize = 5,
  ByRate = 6,
  ByNone = 7,
};

// A list of member records ordered by SortMode. Equal keys follow the sort mode's tie rule:
// in the text orders and by rate a later record goes before the earlier ones; by date and
// by size records keep their arrival order; by physical position (ByNone) an equal key is a
// duplicate.
class TSortedZip : public TSortedObjectList {
 public:
  explicit TSortedZip(TDuplicateMode mode) : TSortedObjectList(mode) {}
  const char* ClassName() const override { return "TSortedZip"; }
  int Compare(const TObject* key1, const TObject* key2) const override;
  // The same order as adding the records one by one, built by one stable sort so that a
  // long list is not shifted item by item.
  void AddAll(const std::vector<TObject*>& items) override;
  TZipHeaderInfo* Member(int32_t index) const { return static_cast<TZipHeaderInfo*>(Get(index)); }

  TZipSortMode SortMode = ByNone;
};

// ASCII case-insensitive comparison of two texts (A-Z folded, bytes otherwise): <0, 0, >0.
int CompareTextAscii(std::string_view a, std::string_view b);

}  // namespace archive
