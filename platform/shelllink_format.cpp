// Writer and reader of the Shell Link binary file format, as Microsoft's published
// [MS-SHLLINK] document describes it (2.1 ShellLinkHeader, 2.2 LinkTargetIDList, 2.3 LinkInfo,
// 2.4 StringData, 2.5 ExtraData). A file is, in this order (all integers little-endian):
//
//   ShellLinkHeader (76 bytes)
//     0  HeaderSize      4   always 0x4C
//     4  LinkCLSID      16   00021401-0000-0000-C000-000000000046
//    20  LinkFlags       4   which optional structures follow (kHas... below)
//    24  FileAttributes  4   of the target
//    28  CreationTime    8   FILETIME of the target
//    36  AccessTime      8
//    44  WriteTime       8
//    52  FileSize        4   low 32 bits of the target's size
//    56  IconIndex       4
//    60  ShowCommand     4   1 = SW_SHOWNORMAL
//    64  HotKey          2
//    66  Reserved       10   zero
//   LinkTargetIDList     if kHasLinkTargetIDList: IDListSize (2), then the item list
//   LinkInfo             if kHasLinkInfo: where the target lies (below)
//   StringData           each if its flag is set, in this order: NAME (description),
//                        RELATIVE_PATH, WORKING_DIR, COMMAND_LINE_ARGUMENTS, ICON_LOCATION;
//                        each a CountCharacters (2) and that many characters, UTF-16LE
//                        when kIsUnicode is set, else the system code page, no terminator
//   ExtraData            blocks of BlockSize (4) and data, ended by a BlockSize below 4
//
// LinkInfo, as this writer lays it out (header size 0x24, which adds the Unicode paths):
//     0  LinkInfoSize                      4   the whole structure
//     4  LinkInfoHeaderSize                4   0x1C, or >= 0x24 with the two Unicode offsets
//     8  LinkInfoFlags                     4   1 = VolumeIDAndLocalBasePath
//    12  VolumeIDOffset                    4
//    16  LocalBasePathOffset               4   NUL-terminated, system code page
//    20  CommonNetworkRelativeLinkOffset   4   0: not a network path
//    24  CommonPathSuffixOffset            4   NUL-terminated, appended to the base path
//    28  LocalBasePathOffsetUnicode        4   (header >= 0x24) NUL-terminated UTF-16LE
//    32  CommonPathSuffixOffsetUnicode     4   (header >= 0x24)
//   VolumeID: VolumeIDSize (4), DriveType (4), DriveSerialNumber (4), VolumeLabelOffset (4,
//   0x14 means a Unicode label offset follows), then the NUL-terminated label.
//
// The shell's own writer also puts the target into LinkTargetIDList, the only place where it
// keeps the Unicode form of the names (its LinkInfo holds them in the ANSI code page, so
// letters outside it come out as "?"). The reader therefore takes the target from there
// when LinkInfo has no Unicode path. Items of that list, each ItemIDSize (2) and data:
//   type 0x1F           the root ("My Computer"): a class id, skipped
//   type 0x2?           a drive: "C:\" in ASCII from byte 3
//   type 0x3?           a file or folder: size (4) at 4, DOS date-time (4) at 8, attributes
//                       (2) at 12, the short name from byte 14 (UTF-16 when type bit 0x04
//                       is set, else ANSI), then an extension block whose offset within the
//                       item is the item's last 2 bytes; it holds the long name in UTF-16:
//                       block size (2), version (2), signature (4), then at 0x12 (version 3),
//                       0x2A (version 7), 0x2E (version 8 and later), or 0x14 in the form
//                       Wine writes (no signature).
#include "platform/shelllink_format.h"

#include <string>

namespace platform::shelllink {
namespace {

constexpr uint32_t kHeaderSize = 0x4C;
constexpr uint8_t kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                    0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

constexpr uint32_t kHasLinkTargetIDList = 0x01;
constexpr uint32_t kHasLinkInfo = 0x02;
constexpr uint32_t kHasName = 0x04;
constexpr uint32_t kHasRelativePath = 0x08;
constexpr uint32_t kHasWorkingDir = 0x10;
constexpr uint32_t kHasArguments = 0x20;
constexpr uint32_t kHasIconLocation = 0x40;
constexpr uint32_t kIsUnicode = 0x80;

constexpr uint32_t kVolumeIDAndLocalBasePath = 0x01;
constexpr uint32_t kFileEntryExtensionSignature = 0xBEEF0004;
constexpr uint32_t kLinkInfoHeaderWithUnicode = 0x24;
constexpr uint32_t kDriveFixed = 3;
constexpr uint32_t kShowNormal = 1;

// 100-nanosecond intervals between 1601-01-01 and 1970-01-01.
constexpr int64_t kFileTimeEpochOffset = 116444736000000000LL;

class Writer {
 public:
  Writer() { bytes_.reserve(512); }
  void U16(uint32_t v) {
    for (int i = 0; i < 2; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void U64(uint64_t v) {
    U32(static_cast<uint32_t>(v));
    U32(static_cast<uint32_t>(v >> 32));
  }
  void Raw(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
  }
  void AnsiZ(const std::string& utf8) {
    const std::string ansi = Utf8ToCp1251(utf8);
    Raw(ansi.data(), ansi.size());
    bytes_.push_back(0);
  }
  void UnicodeZ(const std::string& utf8) {
    for (char16_t c : Utf8ToUtf16(utf8)) U16(c);
    U16(0);
  }
  // A StringData entry: a count of UTF-16 units, then the units.
  void CountedString(const std::string& utf8) {
    std::u16string text = Utf8ToUtf16(utf8);
    if (text.size() > 0xFFFF) text.resize(0xFFFF);
    U16(static_cast<uint32_t>(text.size()));
    for (char16_t c : text) U16(c);
  }
  size_t Size() const { return bytes_.size(); }
  void PatchU32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

uint64_t ToFileTime(int64_t unixSeconds) {
  if (unixSeconds == 0) return 0;
  return static_cast<uint64_t>(unixSeconds * 10000000LL + kFileTimeEpochOffset);
}

// The LinkInfo structure for a local target path.
std::vector<uint8_t> BuildLinkInfo(const std::string& target) {
  Writer volume;
  volume.U32(0);  // VolumeIDSize, patched below
  volume.U32(kDriveFixed);
  volume.U32(0);     // DriveSerialNumber: unknown
  volume.U32(0x10);  // VolumeLabelOffset: right after these four fields
  volume.AnsiZ("");
  volume.PatchU32(0, static_cast<uint32_t>(volume.Size()));
  const std::vector<uint8_t> volumeId = volume.Take();

  Writer paths;
  const size_t base = kLinkInfoHeaderWithUnicode + volumeId.size();
  paths.AnsiZ(target);
  const size_t suffix = base + paths.Size();
  paths.AnsiZ("");
  const size_t baseUnicode = base + paths.Size();
  paths.UnicodeZ(target);
  const size_t suffixUnicode = base + paths.Size();
  paths.UnicodeZ("");
  const std::vector<uint8_t> pathBytes = paths.Take();

  Writer info;
  info.U32(static_cast<uint32_t>(base + pathBytes.size()));  // LinkInfoSize
  info.U32(kLinkInfoHeaderWithUnicode);
  info.U32(kVolumeIDAndLocalBasePath);
  info.U32(kLinkInfoHeaderWithUnicode);  // VolumeIDOffset: right after the header
  info.U32(static_cast<uint32_t>(base));
  info.U32(0);  // CommonNetworkRelativeLinkOffset
  info.U32(static_cast<uint32_t>(suffix));
  info.U32(static_cast<uint32_t>(baseUnicode));
  info.U32(static_cast<uint32_t>(suffixUnicode));
  info.Raw(volumeId.data(), volumeId.size());
  info.Raw(pathBytes.data(), pathBytes.size());
  return info.Take();
}

// Bounds-checked little-endian reads over the file's bytes. Every check on the input goes
// through Need, which marks the reader failed; reads after a failure give zeros.
class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  bool Need(bool condition) {
    if (!condition) ok_ = false;
    return ok_;
  }
  bool Ok() const { return ok_; }
  bool Has(size_t at, size_t count) const {
    return at <= bytes_.size() && count <= bytes_.size() - at;
  }
  uint32_t U16(size_t at) {
    if (!Need(Has(at, 2))) return 0;
    return bytes_[at] | (bytes_[at + 1] << 8);
  }
  uint32_t U32(size_t at) {
    if (!Need(Has(at, 4))) return 0;
    return bytes_[at] | (bytes_[at + 1] << 8) | (bytes_[at + 2] << 16) |
           (static_cast<uint32_t>(bytes_[at + 3]) << 24);
  }
  // A NUL-terminated string of the system code page within [at, end).
  std::string AnsiZ(size_t at, size_t end) {
    std::string out;
    for (size_t i = at;; ++i) {
      if (!Need(i < end && i < bytes_.size())) return {};
      if (bytes_[i] == 0) break;
      out += static_cast<char>(bytes_[i]);
    }
    return Cp1251ToUtf8(out);
  }
  std::string UnicodeZ(size_t at, size_t end) {
    std::u16string out;
    for (size_t i = at;; i += 2) {
      if (!Need(i + 2 <= end && Has(i, 2))) return {};
      const char16_t c = static_cast<char16_t>(U16(i));
      if (c == 0) break;
      out += c;
    }
    return Utf16ToUtf8(out);
  }
  const uint8_t* At(size_t at) const { return bytes_.data() + at; }

 private:
  const std::vector<uint8_t>& bytes_;
  bool ok_ = true;
};

// The target path from a LinkInfo structure at `at`, or "" when it names no local path.
std::string ReadLinkInfo(Reader& in, size_t at, size_t size, bool* unicode) {
  const size_t end = at + size;
  const uint32_t headerSize = in.U32(at + 4);
  const uint32_t flags = in.U32(at + 8);
  if (!in.Need(headerSize >= 0x1C && headerSize <= size)) return {};
  if ((flags & kVolumeIDAndLocalBasePath) == 0) return {};
  const uint32_t baseOffset = in.U32(at + 16);
  const uint32_t suffixOffset = in.U32(at + 24);
  if (headerSize >= kLinkInfoHeaderWithUnicode) {
    const uint32_t baseUnicode = in.U32(at + 28);
    const uint32_t suffixUnicode = in.U32(at + 32);
    if (baseUnicode != 0) {
      *unicode = true;
      std::string path = in.UnicodeZ(at + baseUnicode, end);
      if (suffixUnicode != 0) path += in.UnicodeZ(at + suffixUnicode, end);
      return path;
    }
  }
  std::string path = in.AnsiZ(at + baseOffset, end);
  if (suffixOffset != 0) path += in.AnsiZ(at + suffixOffset, end);
  return path;
}

// The long name in a file entry's extension block at [at, end), or "" when there is none.
std::string ExtensionLongName(Reader& in, size_t at, size_t end) {
  const uint32_t version = in.U16(at + 2);
  const uint32_t signature = in.U32(at + 4);
  size_t nameAt = 0;
  if (signature != kFileEntryExtensionSignature) {
    nameAt = 0x14;
  } else if (version >= 8) {
    nameAt = 0x2E;
  } else if (version == 7) {
    nameAt = 0x2A;
  } else {
    nameAt = 0x12;
  }
  if (at + nameAt >= end) return {};
  Reader probe = in;  // a bad offset here only loses the long name
  const std::string name = probe.UnicodeZ(at + nameAt, end);
  return probe.Ok() ? name : std::string();
}

// The target path spelled by a LinkTargetIDList at [at, end), or "" when it is not a path of
// the file system (a printer, a control panel item, ...).
std::string ReadIdListPath(Reader& in, size_t at, size_t end) {
  std::string path;
  while (in.Ok() && at + 2 <= end) {
    const uint32_t size = in.U16(at);
    if (size == 0) break;  // TerminalID
    if (!in.Need(size >= 3 && at + size <= end)) return {};
    const uint32_t type = *in.At(at + 2);
    const size_t itemEnd = at + size;
    if (type == 0x1F) {
      // the root
    } else if ((type & 0x70) == 0x20) {
      path = in.AnsiZ(at + 3, itemEnd);
      while (!path.empty() && path.back() == '\\') path.pop_back();
    } else if ((type & 0x70) == 0x30 && size >= 16) {
      const bool unicode = (type & 0x04) != 0;
      std::string name = unicode ? in.UnicodeZ(at + 14, itemEnd) : in.AnsiZ(at + 14, itemEnd);
      const uint32_t extension = in.U16(itemEnd - 2);
      if (extension >= 14 && at + extension + 8 <= itemEnd - 2) {
        const std::string longName = ExtensionLongName(in, at + extension, itemEnd - 2);
        if (!longName.empty()) name = longName;
      }
      if (path.empty()) return {};
      path += "\\" + name;
    } else {
      return {};
    }
    at = itemEnd;
  }
  return in.Ok() ? path : std::string();
}

}  // namespace

std::vector<uint8_t> Build(const ShellLinkData& link, const TargetFacts& facts) {
  uint32_t flags = kIsUnicode;
  if (!link.target.empty()) flags |= kHasLinkInfo;
  if (!link.description.empty()) flags |= kHasName;
  if (!link.workingDirectory.empty()) flags |= kHasWorkingDir;
  if (!link.arguments.empty()) flags |= kHasArguments;
  if (!link.iconLocation.empty()) flags |= kHasIconLocation;

  Writer out;
  out.U32(kHeaderSize);
  out.Raw(kLinkClsid, sizeof kLinkClsid);
  out.U32(flags);
  out.U32(facts.attributes);
  const uint64_t writeTime = ToFileTime(facts.lastWriteTime);
  out.U64(writeTime);  // CreationTime: not known apart, the write time stands in
  out.U64(writeTime);  // AccessTime
  out.U64(writeTime);  // WriteTime
  out.U32(facts.size);
  out.U32(static_cast<uint32_t>(link.iconIndex));
  out.U32(kShowNormal);
  out.U16(0);  // HotKey: none
  out.U16(0);  // Reserved1
  out.U32(0);  // Reserved2
  out.U32(0);  // Reserved3
  if (flags & kHasLinkInfo) {
    const std::vector<uint8_t> info = BuildLinkInfo(link.target);
    out.Raw(info.data(), info.size());
  }
  if (flags & kHasName) out.CountedString(link.description);
  if (flags & kHasWorkingDir) out.CountedString(link.workingDirectory);
  if (flags & kHasArguments) out.CountedString(link.arguments);
  if (flags & kHasIconLocation) out.CountedString(link.iconLocation);
  out.U32(0);  // TerminalBlock of ExtraData
  return out.Take();
}

std::optional<ShellLinkData> Parse(const std::vector<uint8_t>& bytes) {
  Reader in(bytes);
  if (!in.Need(in.U32(0) == kHeaderSize && in.Has(0, kHeaderSize))) return std::nullopt;
  for (size_t i = 0; i < sizeof kLinkClsid; ++i) {
    if (!in.Need(*in.At(4 + i) == kLinkClsid[i])) return std::nullopt;
  }
  const uint32_t flags = in.U32(20);
  ShellLinkData link;
  link.iconIndex = static_cast<int>(in.U32(56));
  size_t pos = kHeaderSize;
  std::string idListPath;
  if (flags & kHasLinkTargetIDList) {
    const uint32_t idListSize = in.U16(pos);
    pos += 2;
    if (!in.Need(in.Has(pos, idListSize))) return std::nullopt;
    Reader probe = in;  // a list we cannot follow only loses the path it would give
    idListPath = ReadIdListPath(probe, pos, pos + idListSize);
    pos += idListSize;
  }
  bool unicodeLinkInfo = false;
  if (flags & kHasLinkInfo) {
    const uint32_t size = in.U32(pos);
    if (!in.Need(size >= 0x1C && in.Has(pos, size))) return std::nullopt;
    link.target = ReadLinkInfo(in, pos, size, &unicodeLinkInfo);
    pos += size;
  }
  if (!unicodeLinkInfo && !idListPath.empty()) link.target = idListPath;
  const auto counted = [&](std::string* into) {
    const uint32_t count = in.U16(pos);
    pos += 2;
    const size_t bytesPerChar = (flags & kIsUnicode) ? 2 : 1;
    if (!in.Need(in.Has(pos, count * bytesPerChar))) return;
    std::string text;
    if (bytesPerChar == 2) {
      std::u16string units;
      for (uint32_t i = 0; i < count; ++i) units += static_cast<char16_t>(in.U16(pos + 2 * i));
      text = Utf16ToUtf8(units);
    } else {
      text = Cp1251ToUtf8(std::string(reinterpret_cast<const char*>(in.At(pos)), count));
    }
    pos += count * bytesPerChar;
    // The shell under Wine counts the terminating NUL in; it is no part of the text.
    while (!text.empty() && text.back() == '\0') text.pop_back();
    if (into) *into = std::move(text);
  };
  if (flags & kHasName) counted(&link.description);
  if (flags & kHasRelativePath) counted(nullptr);
  if (flags & kHasWorkingDir) counted(&link.workingDirectory);
  if (flags & kHasArguments) counted(&link.arguments);
  if (flags & kHasIconLocation) counted(&link.iconLocation);
  if (!in.Ok()) return std::nullopt;
  return link;
}

}  // namespace platform::shelllink
