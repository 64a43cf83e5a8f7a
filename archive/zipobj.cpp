// Catalogue records: reading central records and local headers, the end-record search, and
// the eight sort orders of TSortedZip.
#include "archive/zipobj.h"

#include <algorithm>
#include <cstring>

#include "archive/filelib.h"
#include "platform/platform.h"

namespace archive {
namespace {

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view text) {
  // Holds the smallest code point each sequence length may encode, indexed by the count of
  // continuation bytes; a smaller value is an overlong form. For example, C0 80 decodes to 0,
  // which is below 0x80, so it is rejected.
  static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  size_t i = 0;
  while (i < text.size()) {
    auto c = static_cast<unsigned char>(text[i]);
    // A lead byte of the form 10xxxxxx or 11111xxx gives -1 and fails the check.
    int extra = c < 0x80             ? 0
                : (c & 0xE0) == 0xC0 ? 1
                : (c & 0xF0) == 0xE0 ? 2
                : (c & 0xF8) == 0xF0 ? 3
                                     : -1;
    // Fails when fewer than `extra` bytes remain after the lead byte, so a sequence cut short at
    // the end is invalid.
    if (extra < 0 || text.size() - i <= static_cast<size_t>(extra)) return false;
    // Keeps the payload bits of the lead byte. One continuation byte keeps 5 bits, two keep 4,
    // three keep 3. For example, C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      auto d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Rejects overlong forms, values above U+10FFFF and the UTF-16 surrogate range D800 to DFFF.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return false;
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

// Reads exactly `count` bytes (the stream's reads may come in pieces).
bool ReadFully(TStream& stream, void* buffer, int32_t count) {
  return stream.Read(buffer, count) == count;
}

// Passes over `count` bytes by reading them, so that a record is taken only when its
// variable parts are present, and so that the buffer is kept (a small forward seek would
// refill it).
bool SkipBytes(TS_BufferStream& stream, int64_t count) {
  // Pieces of at most 4096 bytes keep the scratch buffer on the stack; a 10,000-byte skip takes
  // three reads.
  uint8_t scratch[4096];
  while (count > 0) {
    int32_t n = static_cast<int32_t>(std::min<int64_t>(count, sizeof scratch));
    if (stream.Read(scratch, n) != n) return false;
    count -= n;
  }
  return true;
}

// A DOS date-time as a sortable value: the raw value when it is a real date and time,
// else 0 (for instance hour 24 or 31 February).
uint32_t DateKey(uint32_t dosDateTime) {
  // In a DOS time, bits 0-4 hold seconds/2, bits 5-10 the minute and bits 11-15 the hour. In a DOS
  // date, bits 0-4 hold the day, bits 5-8 the month and bits 9-15 the years since 1980.
  uint32_t time = dosDateTime & 0xFFFF, date = dosDateTime >> 16;
  uint32_t second = 2 * (time & 0x1F), minute = (time >> 5) & 0x3F, hour = time >> 11;
  uint32_t day = date & 0x1F, month = (date >> 5) & 0x0F, year = 1980 + (date >> 9);
  static constexpr uint32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A value of 0 has month 0, so it gives 0 here. Invalid values share that key, which is the
  // smallest one, so in the descending date order they come last.
  if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) return 0;
  // Gregorian leap rule. For example, 29 February 2001 gets 28 days, so DateKey returns 0.
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  uint32_t days = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  return day <= days ? dosDateTime : 0;
}

// CompareTextAscii of Directory + FileName of both records, without joining the texts.
int CompareFullNames(const TZipHeaderInfo& a, const TZipHeaderInfo& b) {
  const std::string_view aParts[2] = {a.Directory(), a.FileName()};
  const std::string_view bParts[2] = {b.Directory(), b.FileName()};
  // ap and bp pick the part (0 is the folder, 1 the file name); ai and bi are offsets inside that
  // part.
  size_t ai = 0, bi = 0, ap = 0, bp = 0;
  for (;;) {
    while (ap < 2 && ai == aParts[ap].size()) ++ap, ai = 0;
    while (bp < 2 && bi == bParts[bp].size()) ++bp, bi = 0;
    // When a runs out of characters, it is less unless b runs out too. For example, "a\" + "b"
    // against "A\B" + "c" gives -1, the same result as comparing the joined texts.
    if (ap == 2 || bp == 2) return ap == 2 ? (bp == 2 ? 0 : -1) : 1;
    auto x = static_cast<unsigned char>(aParts[ap][ai++]);
    auto y = static_cast<unsigned char>(bParts[bp][bi++]);
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return x < y ? -1 : 1;
  }
}

int Rate(const TZipHeaderInfo& x) {
  return Percent(x.UncompressedSize, x.CompressedSize);
}

}  // namespace

// Letters fold to upper case, so "_" (0x5F) sorts after "Z" (0x5A). For example, "aZ" comes before
// "a_". A proper prefix sorts first.
int CompareTextAscii(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

std::string DecodeMemberName(std::string_view stored, uint16_t flags) {
  std::string name(stored);
  ConvertSeparators(name);
  // A name flagged as UTF-8 (bit 11) whose bytes are not valid UTF-8 still goes through the OEM
  // conversion.
  if ((flags & 0x0800) != 0 && IsValidUtf8(name)) return name;
  return platform::OemToUtf8(name);
}

void TZipHeaderInfo::UpdateNameLength() {
  FileNameLength = static_cast<uint16_t>(directory_.size() + fileName_.size());
}

void TZipHeaderInfo::SetFileName(const std::string& value) {
  if (value == fileName_) return;
  fileName_ = value;
  UpdateNameLength();
}

void TZipHeaderInfo::SetDirectory(const std::string& value) {
  if (value == directory_) return;
  directory_ = value;
  // For example, "docs" becomes "docs\". An empty value stays empty, so the member is at the root.
  if (!directory_.empty() && directory_.back() != '\\') directory_ += '\\';
  UpdateNameLength();
}

void TZipHeaderInfo::SetFullName(const std::string& name) {
  // A drive colon also splits the name. For example, "C:a\b.txt" gives directory "C:a\" and file
  // "b.txt", and "x:y" gives "x:" and "y". Without either separator, the whole name is the file
  // name.
  size_t split = name.find_last_of("\\:");
  if (split == std::string::npos) {
    directory_.clear();
    fileName_ = name;
  } else {
    directory_ = name.substr(0, split + 1);
    fileName_ = name.substr(split + 1);
  }
  UpdateNameLength();
}

void TZipHeaderInfo::SetFileComment(const std::optional<std::string>& value) {
  // An empty comment is stored as no comment. CommentLength caps at 65,535 while the text itself
  // is kept whole.
  if (value && !value->empty()) {
    fileComment_ = value;
    CommentLength = static_cast<uint16_t>(std::min<size_t>(value->size(), 0xFFFF));
  } else {
    fileComment_.reset();
    CommentLength = 0;
  }
}

bool TZipHeaderInfo::ReadCentral(TS_BufferStream*& stream,
                                 const std::function<TS_BufferStream*()>* nextDisk,
                                 std::string* comment) {
  int64_t start = stream->Position();
  uint8_t h[kCentralHeaderSize];
  int32_t got = stream->Read(h, kCentralHeaderSize);
  // Moves to the next volume when the previous one ended exactly at a record boundary (nothing
  // read), or when a partial read already shows the central signature.
  if (nextDisk != nullptr && *nextDisk &&
      (got == 0 || (got >= 4 && got < kCentralHeaderSize && GetU32(h) == kCentralSignature))) {
    // The caller's pointer now refers to the new volume, even if the read then fails. `start` is
    // taken again so that a failure rewinds within that volume.
    stream = (*nextDisk)();
    start = stream->Position();
    // Appends the missing bytes behind the ones read from the earlier volume, so `h` holds one
    // joined record.
    got += stream->Read(h + got, kCentralHeaderSize - got);
  }
  auto fail = [&] {
    stream->Seek(start, 0);
    return false;
  };
  if (got != kCentralHeaderSize || GetU32(h) != kCentralSignature) return fail();
  uint16_t nameLength = GetU16(h + 28);
  std::string stored(nameLength, '\0');
  if (nameLength != 0 && !ReadFully(*stream, stored.data(), nameLength)) return fail();
  // The extra field is only passed over; ExtraLength keeps its size.
  if (!SkipBytes(*stream, GetU16(h + 30))) return fail();
  if (comment != nullptr) {
    comment->assign(GetU16(h + 32), '\0');
    // The comment's bytes go only to `comment`; FileComment stays empty below.
    if (!comment->empty() && !ReadFully(*stream, comment->data(), GetU16(h + 32))) return fail();
  } else if (!SkipBytes(*stream, GetU16(h + 32))) {
    return fail();
  }

  VersionMadeBy = GetU16(h + 4);
  VersionNeeded = GetU16(h + 6);
  Flags = GetU16(h + 8);
  Method = GetU16(h + 10);
  StoredDateTime = GetU32(h + 12);
  DateTime = FixDosDateTime(StoredDateTime);
  CRC32 = GetU32(h + 16);
  CompressedSize = static_cast<int32_t>(GetU32(h + 20));
  UncompressedSize = static_cast<int32_t>(GetU32(h + 24));
  ExtraLength = GetU16(h + 30);
  CommentLength = GetU16(h + 32);
  DiskStart = GetU16(h + 34);
  InternalAttributes = GetU16(h + 36);
  ExternalAttributes = GetU32(h + 38);
  RelOffset = GetU32(h + 42);
  // The offset of the record in the volume it was read from, which is the new volume after a
  // switch.
  CentralOffset = static_cast<uint32_t>(start);
  SetFullName(DecodeMemberName(stored, Flags));
  fileComment_.reset();
  Selected = false;
  return true;
}

bool TZipHeaderInfo::ReadLocal(TS_BufferStream& stream) {
  int64_t start = stream.Position();
  uint8_t h[kLocalHeaderSize];
  auto fail = [&] {
    stream.Seek(start, 0);
    return false;
  };
  if (!ReadFully(stream, h, kLocalHeaderSize) || GetU32(h) != kLocalSignature) return fail();
  uint16_t nameLength = GetU16(h + 26);
  std::string stored(nameLength, '\0');
  if (nameLength != 0 && !ReadFully(stream, stored.data(), nameLength)) return fail();

  // A local header has no version-made-by, comment, disk or attribute fields, so they are zeroed,
  // overwriting the class defaults. RelOffset becomes the header's own position.
  VersionMadeBy = 0;
  VersionNeeded = GetU16(h + 4);
  Flags = GetU16(h + 6);
  Method = GetU16(h + 8);
  StoredDateTime = GetU32(h + 10);
  DateTime = FixDosDateTime(StoredDateTime);
  CRC32 = GetU32(h + 14);
  CompressedSize = static_cast<int32_t>(GetU32(h + 18));
  UncompressedSize = static_cast<int32_t>(GetU32(h + 22));
  ExtraLength = GetU16(h + 28);
  CommentLength = 0;
  DiskStart = 0;
  InternalAttributes = 0;
  ExternalAttributes = 0;
  CentralOffset = 0;
  RelOffset = static_cast<uint32_t>(start);
  // The extra field is neither read nor skipped; the caller reads on from behind the name.
  SetFullName(DecodeMemberName(stored, Flags));
  fileComment_.reset();
  Selected = false;
  return true;
}

bool TEndCentral::FindEndRecord(TStream& stream) {
  int64_t size = stream.Size();
  if (size < kEndRecordSize) return false;
  // A file shorter than the window is read whole.
  int32_t window = static_cast<int32_t>(std::min<int64_t>(size, kEndSearchWindow));
  std::vector<uint8_t> buffer(static_cast<size_t>(window));
  stream.Seek(size - window, 0);
  if (stream.Read(buffer.data(), window) != window) return false;
  // Starts at the last offset where a full 22-byte record fits and walks back one byte at a time.
  for (int32_t at = window - kEndRecordSize; at >= 0; --at) {
    // Testing the first byte for 'P' first avoids assembling four bytes at most offsets.
    if (buffer[at] != 'P' || GetU32(&buffer[at]) != kEndSignature) continue;
    const uint8_t* r = &buffer[at];
    Signature = kEndSignature;
    DiskNumber = GetU16(r + 4);
    CentralDirDisk = GetU16(r + 6);
    EntriesOnDisk = GetU16(r + 8);
    TotalEntries = GetU16(r + 10);
    CentralDirSize = GetU32(r + 12);
    CentralDirOffset = GetU32(r + 16);
    ZipCommentLength = GetU16(r + 20);
    // Takes the archive comment as the last ZipCommentLength bytes of the file.
    ZipCommentPos = static_cast<uint32_t>(size - ZipCommentLength);
    ZipComment.reset();
    return true;
  }
  return false;
}

int TSortedZip::Compare(const TObject* key1, const TObject* key2) const {
  const auto& a = *static_cast<const TZipHeaderInfo*>(key1);
  const auto& b = *static_cast<const TZipHeaderInfo*>(key2);
  switch (SortMode) {
    case ByName:
      return CompareFullNames(a, b);
    case ByFileName:
      return CompareTextAscii(a.FileName(), b.FileName());
    case ByDirectoryName:
      return CompareTextAscii(a.Directory(), b.Directory());
    case ByDate:
      // Newer dates come first. This never returns 0, so two equal dates never count as a
      // duplicate.
      return DateKey(b.DateTime) > DateKey(a.DateTime) ? 1 : -1;
    case ByCompressedSize:
      return b.CompressedSize > a.CompressedSize ? 1 : -1;
    case ByUnCompressedSize:
      return b.UncompressedSize > a.UncompressedSize ? 1 : -1;
    case ByRate:
      // A higher rate sorts first; equal rates give 0.
      return Rate(b) - Rate(a);
    case ByNone:
    default:
      // The physical order sorts by starting disk, then by local header offset.
      if (a.DiskStart != b.DiskStart) return a.DiskStart - b.DiskStart;
      {
        auto x = static_cast<int32_t>(a.RelOffset), y = static_cast<int32_t>(b.RelOffset);
        return x > y ? 1 : x == y ? 0 : -1;
      }
  }
}

void TSortedZip::AddAll(const std::vector<TObject*>& items) {
  // Adding one by one puts each record at the first position whose item does not compare
  // below it. For the text orders and by rate (a true comparison) that is a stable sort with
  // later records before equal earlier ones; by date and size (which never answer "equal")
  // a stable sort in descending order; by position a sort in which an equal key is an error
  // (dupError) or dropped (dupIgnore), found at the later of the two records.
  if (static_cast<int64_t>(Count()) + static_cast<int64_t>(items.size()) > kMaxCapacity - 14)
    Error();  // more than the 65,520 items that growth by 16 can reach
  // Existing items first, new ones after, so an index below `existing` marks an item already in
  // the list.
  std::vector<TObject*> all;
  all.reserve(Count() + items.size());
  for (int32_t i = 0; i < Count(); ++i) all.push_back(Get(i));
  size_t existing = all.size();
  all.insert(all.end(), items.begin(), items.end());
  auto cmp = [this](const TObject* x, const TObject* y) { return Compare(x, y); };
  std::vector<size_t> order(all.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  const bool reverseTies = SortMode == ByName || SortMode == ByFileName ||
                           SortMode == ByDirectoryName || SortMode == ByRate ||
                           (SortMode == ByNone && DuplicateMode == dupAccept);
  const bool descending =
      SortMode == ByDate || SortMode == ByCompressedSize || SortMode == ByUnCompressedSize;
  // The numeric orders compare one number per record, computed once.
  std::vector<int64_t> keys;
  // Only the numeric orders fill `keys`; the text and position orders go through Compare.
  if (descending || SortMode == ByRate) {
    keys.reserve(all.size());
    for (TObject* item : all) {
      const auto& r = *static_cast<const TZipHeaderInfo*>(item);
      keys.push_back(SortMode == ByDate             ? DateKey(r.DateTime)
                     : SortMode == ByCompressedSize ? r.CompressedSize
                     : SortMode == ByRate           ? Rate(r)
                                                    : r.UncompressedSize);
    }
  }
  std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
    // stable_sort keeps equal keys in index order, so equal dates or sizes stay in arrival order.
    if (descending) return keys[x] > keys[y];
    // Larger rates count as smaller here, giving the same descending order as Compare's Rate(b) -
    // Rate(a).
    int c = SortMode == ByRate ? (keys[x] > keys[y]   ? -1
                                  : keys[x] < keys[y] ? 1
                                                      : 0)
                               : cmp(all[x], all[y]);
    if (c != 0) return c < 0;
    // Existing items stay where they are; new ones go in front of equal ones (text, rate)
    // or, by position, keep arrival order so the later of two equal keys is found second.
    if (reverseTies && x >= existing && y >= existing) return x > y;
    if (reverseTies && (x >= existing) != (y >= existing)) return x >= existing;
    return x < y;
  });
  std::vector<TObject*> sorted;
  sorted.reserve(all.size());
  // Equal position keys are adjacent after sorting, so comparing with the last kept item finds
  // every duplicate.
  for (size_t k = 0; k < order.size(); ++k) {
    TObject* item = all[order[k]];
    if (SortMode == ByNone && DuplicateMode != dupAccept && !sorted.empty() &&
        cmp(sorted.back(), item) == 0) {
      if (DuplicateMode == dupError) Raise("Duplicate Object index");
      // Under dupIgnore the later record is dropped and the first one kept.
      if (DuplicateMode == dupIgnore) continue;
    }
    sorted.push_back(item);
  }
  int32_t n = static_cast<int32_t>(sorted.size());
  // The list is emptied first; all its items are held in `sorted`.
  SetCount(0);
  if (Capacity() < n) {
    int32_t capacity = Capacity();
    while (capacity < n) capacity += capacity > 8 ? 16 : capacity > 4 ? 8 : 4;
    SetCapacity(capacity);
  }
  SetCount(n);
  std::copy(sorted.begin(), sorted.end(), Items().begin());
}

}  // namespace archive
