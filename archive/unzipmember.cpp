// Extraction of one member (TUnZipper::UnZipMember): locating its data, the destination
// folder, folder members, the password check, the overwrite decision, the output file,
// decoding through the entry decoder, the file's attributes and time, and the verdict.
//
// Before anything is written, a member is refused (skipped, reported through OnSkippingFile)
// when its name would leave the destination folder or is not a plain file name, and when its
// data overlaps the next member's local header (archives in which many records quote the
// same bytes would otherwise multiply their output).
#include <algorithm>
#include <climits>

#include "archive/membername.h"
#include "archive/unzipper.h"
#include "decode/unzip_errors.h"
#include "platform/exceptions.h"
#include "platform/platform.h"
#include "toolkit/dialogs.h"

namespace archive {

bool TUnZipper::OverlapsNextMember(const TZipHeaderInfo& member, uint64_t dataEnd) const {
  int32_t index = 0;
  if (!catalogue_ || !catalogue_->Find(&member, index)) return false;
  if (index + 1 >= catalogue_->Count()) return false;
  const TZipHeaderInfo& next = *catalogue_->Member(index + 1);
  return next.DiskStart == member.DiskStart && next.RelOffset < dataEnd;
}

void TUnZipper::GiveUp(decode::TUnZipState& state, TSkipReason reason, int fileIndex) {
  if (OnSkippingFile) OnSkippingFile(*this, reason, currentHeader_.FullName(), fileIndex);
  --state.FilesCount;
}

void TUnZipper::CloseOutput(bool flush) {
  if (!outStream_) return;
  std::unique_ptr<TLFNFileStream> out = std::move(outStream_);
  if (flush && out->Mode() == 2 && !out->FlushBuffer())
    throw platform::EInOutError("Cannot write " + out->FileName());
}

void TUnZipper::UnZipMember(int fileIndex, decode::TUnZipState& state) {
  state.Retry = false;
  CheckIndex(fileIndex);
  currentHeader_.Assign(*sortedMembers_->Member(fileIndex));
  const TZipHeaderInfo& header = currentHeader_;

  if (!IsSafeMemberName(header.FullName())) return GiveUp(state, srUnsafeName, fileIndex);

  // Locating the data: the local header gives the lengths of its name and extra field.
  if (!header.FileName().empty()) {
    if (endRecord_.DiskNumber != 0 && header.DiskStart != currentDisk_)
      OpenDisk(header.DiskStart + 1);
    archiveStream_->Seek(header.RelOffset, 0);
    if (archiveStream_->Read(localHeader_, kLocalHeaderSize) != kLocalHeaderSize)
      throw decode::EFatalUnzipError("Premature end of file reached");
    int64_t skip = GetU16(localHeader_ + 26) + GetU16(localHeader_ + 28);
    archiveStream_->Seek(skip, 1);
    uint64_t dataEnd = static_cast<uint64_t>(header.RelOffset) + kLocalHeaderSize + skip +
                       static_cast<uint32_t>(header.CompressedSize);
    if (OverlapsNextMember(header, dataEnd)) return GiveUp(state, srOverlappingData, fileIndex);
  }

  // Destination folder.
  std::string folder;
  if (RecreateDirs && !header.Directory().empty()) {
    std::string f = header.Directory();
    if (!rootDir_.empty() && f.size() >= rootDir_.size() &&
        platform::AnsiSameText(f.substr(0, rootDir_.size()), rootDir_))
      f.erase(0, rootDir_.size());
    bool driveRooted = f.size() >= 2 && f[1] == ':';
    if (f.empty() || (f[0] != '\\' && !driveRooted))
      folder = destDir_ + "\\" + f;
    else if (destDir_.empty())
      folder = f;
    else if (f[0] == '\\')
      folder = destDir_ + f;
    else  // a drive: the rest goes under DestDir, also when it is drive-relative ("C:abs\")
      folder = destDir_ + (f.size() > 2 && f[2] == '\\' ? "" : "\\") + f.substr(2);
    if (!TestOnly && !platform::DirectoryExists(folder)) platform::ForceDirectories(folder);
  } else {
    folder = destDir_ + "\\";
  }

  // Folder members only stand for their folder.
  if (header.FileName().empty()) {
    if (RecreateDirs && OnStartUnZip) {
      bool ignored = false;
      OnStartUnZip(*this, fileIndex, folder, ignored);
    }
    return;
  }
  std::string target = folder + header.FileName();

  state.Host = this;
  state.CompressedSize = static_cast<uint32_t>(header.CompressedSize);
  // The data path counts a member's output in 32 bits: a size beyond that range cannot be
  // reached, so the size guard stops there.
  state.UncompressedSize =
      std::min<int64_t>(static_cast<uint32_t>(header.UncompressedSize), INT32_MAX);
  state.Flags = header.Flags;
  state.Method = header.Method;

  // Password check: the twelfth plain byte of the encryption header against the check byte.
  if (header.IsEncrypted()) {
    const uint8_t check = header.HasDataDescriptor()
                              ? static_cast<uint8_t>((header.DateTime >> 8) & 0xFF)
                              : static_cast<uint8_t>(header.CRC32 >> 24);
    for (;;) {
      if (decode::DecryptHeader(state, Password) == check) break;
      if (!OnBadPassword) return GiveUp(state, srBadPassword, fileIndex);
      std::string newPassword = Password;
      OnBadPassword(*this, fileIndex, newPassword);
      if (newPassword == Password) return GiveUp(state, srBadPassword, fileIndex);
      Password = newPassword;
      archiveStream_->Seek(-12, 1);
      state.CompressedSize += 12;
    }
  }

  // An existing file.
  if (!TestOnly && OverwriteMode != Always && platform::FileExists(target)) {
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
  if (!TestOnly) outStream_ = std::make_unique<TLFNFileStream>(target, fmCreate);
  try {
    decode::DecodeMember(state);
  } catch (const decode::EBiggerThanUncompressed&) {
    // The block that would pass the recorded size was not written; the verdict below fails.
  } catch (...) {
    CloseOutput(false);
    throw;
  }
  CloseOutput(true);

  // Finishing the file: attributes (the DOS attribute byte of the record) and time.
  if (!TestOnly) {
    if (RetainAttributes) {
      uint32_t attributes =
          header.ExternalAttributes & (platform::kAttrReadOnly | platform::kAttrHidden |
                                       platform::kAttrSystem | platform::kAttrArchive);
      platform::SetAttributes(target, attributes != 0 ? attributes : platform::kAttrNormal);
    }
    if (std::optional<int64_t> time = platform::DosToUnixTime(header.DateTime))
      platform::SetLastWriteTime(target, *time);
  }

  // Verdict.
  const uint32_t crc = decode::FinalCrc(state);
  if (crc == header.CRC32) {
    if (OnEndUnZip) OnEndUnZip(*this, fileIndex, target);
    return;
  }
  if (header.IsEncrypted()) {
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
  } else if (OnBadCRC) {
    OnBadCRC(*this, crc, header.CRC32, fileIndex);
  }
  if (!TestOnly) {
    platform::SetAttributes(target, platform::kAttrNormal);
    platform::DeleteFile(target);
  }
  if (!state.Retry) --state.FilesCount;
}

}  // namespace archive
