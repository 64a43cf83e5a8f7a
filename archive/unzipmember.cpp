// Extraction of one member (TUnZipper::UnZipMember): the refusals that come before anything
// is read or written, locating its data, the destination folder, folder members, the
// password check, the overwrite decision, the output file, decoding through the entry
// decoder, the file's time and attributes, and the verdict.
//
// Every member that does not come out whole is visible to the caller: OnSkippingFile with
// a reason, OnBadCRC or OnBadPassword, or an exception that leaves UnZip. Its unverified
// output is deleted on every such path.
//
// Refused before anything is written (OnSkippingFile): a name whose path part would leave
// the destination folder or is not a plain file name, data that overlaps the next member's
// local header (archives in which many records quote the same bytes would otherwise
// multiply their output), methods, encryptions and sizes the reader does not support, a
// destination path longer than Windows allows, and a link among the member's folders.
#include <algorithm>

#include "archive/membername.h"
#include "archive/unzipper.h"
#include "decode/unzip_errors.h"
#include "decode/zipcrypt.h"
#include "platform/exceptions.h"
#include "platform/platform.h"
#include "platform/winpath.h"
#include "toolkit/dialogs.h"

namespace archive {
namespace {

constexpr uint16_t kAesMethod = 99;
constexpr uint16_t kStrongEncryptionFlag = 0x40;
constexpr int kEncryptionHeaderSize = 12;

// The folder that RecreateDirs gives a member's Directory (ending in "\"), and the part of
// the stored name that it takes (Directory without the RootDir prefix).
struct Destination {
  std::string folder;
  std::string storedPart;
};

Destination DestinationFolder(const std::string& destDir, const std::string& rootDir,
                              const std::string& directory) {
  std::string f = directory;
  if (!rootDir.empty() && f.size() >= rootDir.size() &&
      platform::AnsiSameText(f.substr(0, rootDir.size()), rootDir))
    f.erase(0, rootDir.size());
  const bool driveRooted = f.size() >= 2 && f[1] == ':';
  if (f.empty() || (f[0] != '\\' && !driveRooted)) return {destDir + "\\" + f, f};
  if (destDir.empty()) return {f, f};
  if (f[0] == '\\') return {destDir + f, f};
  // A drive: the rest goes under DestDir, also when it is drive-relative ("C:abs\").
  return {destDir + (f.size() > 2 && f[2] == '\\' ? "" : "\\") + f.substr(2), f};
}

// The password check byte of an encrypted member: from the recorded time (as stored, before
// any clamp) for data-descriptor members, else the top byte of the CRC.
uint8_t CheckByte(const TZipHeaderInfo& header) {
  return header.HasDataDescriptor() ? static_cast<uint8_t>((header.StoredDateTime >> 8) & 0xFF)
                                    : static_cast<uint8_t>(header.CRC32 >> 24);
}

// The end of a member's data behind its local header of `localLength` bytes.
uint64_t DataEnd(const TZipHeaderInfo& header, int64_t localLength) {
  return static_cast<uint64_t>(header.RelOffset) + static_cast<uint64_t>(localLength) +
         static_cast<uint32_t>(header.CompressedSize);
}

// Where a member's data begins, behind its local header of `localLength` bytes and its
// encryption header, as one number for the data path's read-ahead.
int64_t DataPlace(const TZipHeaderInfo& header, int64_t localLength, bool spanned) {
  const int64_t disk = spanned ? int64_t(header.DiskStart) : 0;
  return disk << 40 | (int64_t(header.RelOffset) + localLength + kEncryptionHeaderSize);
}

bool FitsMaxPath(const std::string& folder, const std::string& target) {
  return winpath::Utf16Length(winpath::DropTrailingBackslash(folder)) <= winpath::kMaxFolderPath &&
         winpath::Utf16Length(target) <= winpath::kMaxFilePath;
}

}  // namespace

void TUnZipper::IndexPhysicalOrder() {
  physicalOrder_.clear();
  const bool spanned = endRecord_.DiskNumber != 0;
  for (int32_t i = 0; i < Count(); ++i) {
    const TZipHeaderInfo& m = *catalogue_->Member(i);
    physicalOrder_.push_back({spanned ? m.DiskStart : 0u, m.RelOffset, i});
  }
  std::sort(physicalOrder_.begin(), physicalOrder_.end());
}

bool TUnZipper::OverlapsNextMember(const TZipHeaderInfo& member, uint64_t dataEnd) const {
  int32_t index = 0;
  if (!catalogue_ || !catalogue_->Find(&member, index)) return false;
  const PhysicalPlace place{endRecord_.DiskNumber != 0 ? member.DiskStart : 0u, member.RelOffset,
                            index};
  // The next local header on the same disk; several records of one header (possible only
  // with different disk numbers) follow each other, so all but the last are refused.
  const auto at = std::lower_bound(physicalOrder_.begin(), physicalOrder_.end(), place);
  if (at == physicalOrder_.end() || std::next(at) == physicalOrder_.end()) return false;
  const PhysicalPlace& next = *std::next(at);
  return next.disk == place.disk && next.offset < dataEnd;
}

bool TUnZipper::LinkInPath(const std::string& folder) {
  if (linkFreeFolders_.count(folder)) return false;
  size_t from = !destDir_.empty() && folder.compare(0, destDir_.size(), destDir_) == 0
                    ? destDir_.size()
                    : (folder.size() >= 2 && folder[1] == ':' ? 2 : 0);
  // Each level is looked at once per run, whatever folder below it a member goes to.
  for (size_t slash = folder.find('\\', from + 1); slash != std::string::npos;
       slash = folder.find('\\', slash + 1)) {
    std::string level = folder.substr(0, slash);
    if (linkFreeFolders_.count(level)) continue;
    if (platform::IsLink(level)) return true;
    linkFreeFolders_.insert(std::move(level));
  }
  linkFreeFolders_.insert(folder);
  return false;
}

void TUnZipper::GiveUp(decode::TUnZipState& state, TSkipReason reason, int fileIndex) {
  if (OnSkippingFile) OnSkippingFile(*this, reason, currentHeader_.FullName(), fileIndex);
  --state.FilesCount;
}

void TUnZipper::FinishOutput(const TZipHeaderInfo& header) {
  if (!outStream_) return;
  TLFNFileStream* out = outStream_.get();
  if (out->Mode() == 2 && !out->FlushBuffer())
    throw platform::EInOutError("Cannot write " + out->FileName() + " (disk full?)",
                                out->LastError(), out->FileName());
  // Its time and attributes (the DOS attribute byte of the record) on the open file, after
  // the last byte: a read-only file carries its time too. Failures leave them unset.
  std::optional<uint32_t> attributes;
  if (RetainAttributes) {
    const uint32_t dos =
        header.ExternalAttributes & (platform::kAttrReadOnly | platform::kAttrHidden |
                                     platform::kAttrSystem | platform::kAttrArchive);
    attributes = dos != 0 ? dos : platform::kAttrNormal;
  }
  out->SetTimeAndAttributes(platform::DosToUnixTime(header.DateTime), attributes);
}

platform::FsError TUnZipper::MoveFinishedFile(const std::string& from, const std::string& to) {
  if (outStream_ && outStream_->FileName() == from &&
      outStream_->MoveTo(to) == platform::FsError::None)
    return platform::FsError::None;
  CloseFinishedFile();
  return platform::MoveFile(from, to);
}

TLFNFileStream* TUnZipper::CreateOutput(const std::string& folder, const std::string& target) {
  // The decoders hand over 16,000-byte blocks; the file takes them a few at a time, and a
  // small member in one write.
  constexpr int32_t kOutputBuffer = 64 * 1024;
  const uint16_t mode = HandlerMovesOpenFile ? fmCreateMovable : fmCreate;
  try {
    outStream_ = std::make_unique<TLFNFileStream>(target, mode, kOutputBuffer);
  } catch (const platform::EFCreateError&) {
    // The folder was made or seen for an earlier member; when it has gone since, it is made
    // again, as it would have been had it been looked at for this member.
    if (platform::DirectoryExists(folder)) throw;
    platform::ForceDirectories(folder);
    outStream_ = std::make_unique<TLFNFileStream>(target, mode, kOutputBuffer);
  }
  return outStream_.get();
}

void TUnZipper::DiscardOutput(const std::string& target) {
  if (TestOnly) return;
  outStream_.reset();  // closed; the file goes in any case
  platform::SetAttributes(target, platform::kAttrNormal);
  platform::DeleteFile(target);
}

std::optional<TSkipReason> TUnZipper::Unsupported(const TZipHeaderInfo& header) const {
  if (header.Method == kAesMethod ||
      (header.IsEncrypted() && (header.Flags & kStrongEncryptionFlag)))
    return srUnsupportedEncryption;
  if (!decode::IsSupportedMethod(header.Method)) return srUnsupportedMethod;
  // Negative as signed 32-bit values: 2 GiB or more, 0xFFFFFFFF (zip64) included.
  if (header.CompressedSize < 0 || header.UncompressedSize < 0) return srUnsupportedSize;
  if (header.IsEncrypted() && header.CompressedSize < kEncryptionHeaderSize) return srDamagedData;
  return std::nullopt;
}

int64_t TUnZipper::SeekToData(const TZipHeaderInfo& header) {
  archiveStream_->Seek(header.RelOffset, 0);
  if (archiveStream_->Read(localHeader_, kLocalHeaderSize) != kLocalHeaderSize)
    throw decode::EFatalUnzipError("Premature end of file reached");
  const int64_t nameAndExtra = GetU16(localHeader_ + 26) + GetU16(localHeader_ + 28);
  archiveStream_->Seek(nameAndExtra, 1);
  return kLocalHeaderSize + nameAndExtra;
}

void TUnZipper::PrefetchNextMember(int fileIndex, decode::TUnZipState& state) {
  int next = fileIndex + 1;
  while (next < Count() && !sortedMembers_->Member(next)->Selected) ++next;
  if (next >= Count()) return;
  const TZipHeaderInfo& header = *sortedMembers_->Member(next);
  const bool spanned = endRecord_.DiskNumber != 0;
  if (header.FileName().empty() || !header.IsEncrypted() || header.Method == 0 ||
      Unsupported(header) || (spanned && header.DiskStart != currentDisk_))
    return;
  // Only reads: a record or header that does not hold up is met again by the member's own
  // extraction, which reports it.
  try {
    const int64_t localLength = SeekToData(header);
    if (OverlapsNextMember(header, DataEnd(header, localLength))) return;
    uint8_t encryption[kEncryptionHeaderSize];
    if (archiveStream_->Read(encryption, kEncryptionHeaderSize) != kEncryptionHeaderSize) return;
    decode::TZipKeys keys;
    decode::InitKeys(keys, platform::Utf8ToCp1251(Password));
    decode::DecryptBuffer(keys, encryption, kEncryptionHeaderSize);
    if (encryption[kEncryptionHeaderSize - 1] != CheckByte(header)) return;
    decode::PrefetchMember(state, keys, header.CompressedSize - kEncryptionHeaderSize,
                           DataPlace(header, localLength, spanned));
  } catch (const std::exception&) {
  }
}

void TUnZipper::UnZipMember(int fileIndex, decode::TUnZipState& state) {
  state.Retry = false;
  CheckIndex(fileIndex);
  currentHeader_.Assign(*sortedMembers_->Member(fileIndex));
  const TZipHeaderInfo& header = currentHeader_;
  const bool folderMember = header.FileName().empty();

  // Without RecreateDirs a folder entry stands for nothing, and a file goes to
  // DestDir\FileName: only the parts of the name that form the path are checked.
  if (folderMember && !RecreateDirs) return;
  Destination destination{destDir_ + "\\", ""};
  if (RecreateDirs && !header.Directory().empty())
    destination = DestinationFolder(destDir_, rootDir_, header.Directory());
  if (!IsSafeMemberName(destination.storedPart + header.FileName()))
    return GiveUp(state, srUnsafeName, fileIndex);

  if (!folderMember) {
    if (std::optional<TSkipReason> reason = Unsupported(header)) {
      if (*reason == srUnsupportedMethod)
        toolkit::MessageBox("Unknown Compression Method", "Zip Error", toolkit::PlainButtons::OK);
      return GiveUp(state, *reason, fileIndex);
    }
    if (endRecord_.DiskNumber != 0 && header.DiskStart != currentDisk_)
      OpenDisk(header.DiskStart + 1);
    const int64_t localLength = SeekToData(header);
    if (OverlapsNextMember(header, DataEnd(header, localLength)))
      return GiveUp(state, srOverlappingData, fileIndex);
    state.DataPlace = DataPlace(header, localLength, endRecord_.DiskNumber != 0);
  }

  // Destination folder: refused when too long or reached through a link, else created.
  const std::string& folder = destination.folder;
  std::string target = folder + header.FileName();
  if (!TestOnly) {
    if (!FitsMaxPath(folder, target)) return GiveUp(state, srPathTooLong, fileIndex);
    if (LinkInPath(folder)) return GiveUp(state, srLinkInPath, fileIndex);
    // Each folder is made (or found there) once for all its files, in whatever order they
    // come: one call where its parent is there.
    if (folderMember || !existingFolders_.count(folder)) platform::ForceDirectories(folder);
    existingFolders_.insert(folder);
  }

  // Folder members only stand for their folder.
  if (folderMember) {
    if (OnStartUnZip) {
      bool ignored = false;
      OnStartUnZip(*this, fileIndex, folder, ignored);
    }
    return;
  }

  state.Host = this;
  state.CompressedSize = header.CompressedSize;
  state.UncompressedSize = header.UncompressedSize;
  state.Flags = header.Flags;
  state.Method = header.Method;

  // Password check: the twelfth plain byte of the encryption header against the check byte,
  // from the recorded time (as stored, before any clamp) for data-descriptor members. The
  // password's text is taken in the ANSI code page, as Windows would hand it over.
  if (header.IsEncrypted()) {
    const uint8_t check = CheckByte(header);
    for (;;) {
      if (decode::DecryptHeader(state, platform::Utf8ToCp1251(Password)) == check) break;
      if (!OnBadPassword) return GiveUp(state, srBadPassword, fileIndex);
      std::string newPassword = Password;
      OnBadPassword(*this, fileIndex, newPassword);
      if (newPassword == Password) return GiveUp(state, srBadPassword, fileIndex);
      Password = newPassword;
      archiveStream_->Seek(-kEncryptionHeaderSize, 1);
      state.CompressedSize += kEncryptionHeaderSize;
    }
  }

  // An existing file; a link where the file goes counts as one (it is replaced, never
  // written through).
  if (!TestOnly && OverwriteMode != Always && platform::FileOrLinkExists(target)) {
    bool overWriteIt = false;
    if (OverwriteMode == Prompt) {
      if (OnPromptForOverwrite) {
        OnPromptForOverwrite(*this, overWriteIt, fileIndex, target);
      } else {
        overWriteIt = toolkit::MessageBox("Replace existing file " + header.FileName() + "?",
                                          "File Exists Alert", toolkit::PlainButtons::YesNo) ==
                      toolkit::ModalResult::Yes;
      }
    }
    if (!overWriteIt) return GiveUp(state, srNoOverwrite, fileIndex);
  }

  // Decoding. The output file is created once OnStartUnZip has let the member go on, so a
  // member skipped there leaves an existing file as it was.
  decode::ResetForMember(state);
  testWritten_ = 0;
  bool skip = false;
  if (OnStartUnZip) OnStartUnZip(*this, fileIndex, target, skip);
  if (skip) return;
  if (!TestOnly) CreateOutput(folder, target);
  bool decoded = false;
  try {
    const int status = decode::DecodeMember(state);
    // Compressed bytes left behind the last byte of an imploded member do no harm.
    decoded = status == decode::kStatusOk || status == decode::kStatusInputLeft;
  } catch (const decode::EBiggerThanUncompressed&) {
    // The block that would pass the recorded size was not written; the member fails.
  } catch (...) {
    DiscardOutput(target);
    throw;
  }
  if (decoded) PrefetchNextMember(fileIndex, state);
  try {
    FinishOutput(header);
  } catch (...) {
    DiscardOutput(target);
    throw;
  }

  // Verdict: the decoder finished, the size is the recorded one and the CRC matches.
  const uint32_t crc = decode::FinalCrc(state);
  const bool whole = decoded && state.Written == header.UncompressedSize;
  if (whole && crc == header.CRC32) {
    if (!HandlerMovesOpenFile) CloseFinishedFile();
    try {
      if (OnEndUnZip) OnEndUnZip(*this, fileIndex, target);
    } catch (...) {
      CloseFinishedFile();
      throw;
    }
    CloseFinishedFile();
    return;
  }
  // The unverified output is closed before the events and goes whatever they do (a handler
  // may end the run).
  CloseFinishedFile();
  try {
    if (header.IsEncrypted()) {
      // Garbage from a wrong password that passed the one-byte check fails here.
      if (OnBadPassword) {
        std::string newPassword = Password;
        OnBadPassword(*this, fileIndex, newPassword);
        if (newPassword != Password) {
          Password = newPassword;
          state.Retry = true;
        }
      }
      if (!state.Retry && OnSkippingFile)
        OnSkippingFile(*this, srBadPassword, header.FullName(), fileIndex);
    } else if (crc != header.CRC32) {
      if (OnBadCRC) OnBadCRC(*this, crc, header.CRC32, fileIndex);
    } else if (OnSkippingFile) {
      OnSkippingFile(*this, srDamagedData, header.FullName(), fileIndex);
    }
  } catch (...) {
    DiscardOutput(target);
    throw;
  }
  DiscardOutput(target);
  if (!state.Retry) --state.FilesCount;
}

}  // namespace archive
