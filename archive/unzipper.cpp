// The extraction component: properties, opening and closing, the catalogue reading with
// its local-header fallback, the member loop and the volumes of spanned sets.
#include "archive/unzipper.h"

#include <cstring>

#include "archive/wildmatch.h"
#include "decode/unzip_errors.h"
#include "platform/exceptions.h"
#include "platform/platform.h"
#include "platform/winpath.h"
#include "toolkit/dialogs.h"

namespace archive {
namespace {

// A catalogue fault found while reading: the archive is forgotten and the reading fails
// with EBadZipFile and a text that says what was wrong.
[[noreturn]] void BadCatalogue(TUnZipper& zipper, const std::string& why) {
  // ClearZip drops the stream, catalogue, end record and name, so the next opening starts from
  // nothing.
  zipper.ClearZip();
  throw decode::EBadZipFile("Not a valid zip file! " + why);
}

std::string ThreeDigits(int n) {
  char text[16];
  // "%3.3d" pads to at least three digits: 7 gives "007", 1234 stays "1234"; volume labels are
  // compared against this.
  std::snprintf(text, sizeof text, "%3.3d", n);
  return text;
}

}  // namespace

const char* DescribeSkipReason(TSkipReason reason) {
  switch (reason) {
    case srBadPassword:
      return "bad password";
    case srNoOverwrite:
      return "not overwritten";
    case srFileOpenError:
      return "file cannot be opened";
    case srUnsafeName:
      return "unsafe name";
    case srOverlappingData:
      return "data overlaps another member";
    case srUnsupportedMethod:
      return "unsupported compression method";
    case srUnsupportedEncryption:
      return "unsupported encryption (AES or strong encryption)";
    case srUnsupportedSize:
      return "unsupported size (2 GiB or more, zip64)";
    case srDamagedData:
      return "damaged data";
    case srPathTooLong:
      return "destination path longer than Windows allows";
    case srLinkInPath:
      return "link in the destination path";
  }
  // Reached for a value that no case names.
  return "skipped";
}

TUnZipper::TUnZipper(toolkit::TComponent* owner) : toolkit::TComponent(owner) {
  // The default handler, so spanned sets can ask for their volumes without any handler set by the
  // caller.
  OnGetNextDisk = [this](TUnZipper& sender, int nextDisk, std::string& fName) {
    DefaultNextDisk(sender, nextDisk, fName);
  };
}

void TUnZipper::Loaded() {
  ComponentState &= ~static_cast<unsigned>(toolkit::csLoading);
  thisVersion_ = kThisVersion;
  // The default is put back when the handler is empty after loading.
  if (!OnGetNextDisk) {
    OnGetNextDisk = [this](TUnZipper& sender, int nextDisk, std::string& fName) {
      DefaultNextDisk(sender, nextDisk, fName);
    };
  }
}

TUnZipper::~TUnZipper() {
  outStream_.reset();
  ClearZip();
}

// ---------------------------------------------------------------------------------------
// Properties
// ---------------------------------------------------------------------------------------

void TUnZipper::SetZipName(const std::string& value) {
  // At design time only the name is stored; nothing is opened.
  if (Designing()) {
    zipName_ = value;
    return;
  }
  // The same name, ignoring letter case, keeps the loaded catalogue.
  if (platform::AnsiSameText(value, zipName_)) return;
  std::string name = value;
  // A trailing "?" asks for the file, starting in the folder of the value when that exists, else
  // in "C:\"; cancelling throws and leaves the old name and catalogue.
  if (!value.empty() && value.back() == '?') {
    std::string folder = winpath::FolderOf(value);
    std::string initial = !folder.empty() && platform::DirectoryExists(folder) ? folder : "C:\\";
    std::optional<std::string> chosen = toolkit::OpenFileDialog(
        "Open a Zip File",
        "Zip Files (*.ZIP)|*.zip|SFX Files (*.EXE)|*.exe|Jar Files (*.JAR)|*.jar|All Files "
        "(*.*)|*.*",
        initial);
    if (!chosen) throw decode::EUserCanceled("User canceled setting zip file name.");
    name = *chosen;
  }
  zipName_ = name;
  // A new name drops the catalogue, end record, time and stream, so the next OpenArchive reads the
  // new file.
  FreeCatalogue();
  archiveTime_ = 0;
  endRecord_.Clear();
  archiveStream_.reset();
}

void TUnZipper::SetDestDir(const std::string& value) {
  std::string dir = value;
  if (value == "?") {
    std::string start =
        platform::DirectoryExists(destDir_) ? destDir_ : platform::CurrentDirectory();
    std::optional<std::string> chosen = toolkit::BrowseForFolder("", start, true);
    if (!chosen) throw decode::EUserCanceled("User canceled Set Desination Directory");
    dir = *chosen;
  }
  // One trailing backslash is removed: "D:\out\" becomes "D:\out"; member paths add their own "\".
  if (!dir.empty() && dir.back() == '\\') dir.pop_back();
  destDir_ = dir;
}

void TUnZipper::SetRootDir(const std::string& value) {
  rootDir_ = value;
  // A trailing backslash makes the prefix test in DestinationFolder match whole folder levels:
  // "docs" becomes "docs\", so "docs2\a" is not cut.
  if (!rootDir_.empty() && rootDir_.back() != '\\') rootDir_ += '\\';
}

// ---------------------------------------------------------------------------------------
// Opening, closing, forgetting
// ---------------------------------------------------------------------------------------

int TUnZipper::UnZip() {
  // The abort flag is cleared before the run and after it, also when it throws, so a request left
  // over never cancels the next run.
  AbortRequested = false;
  int result = 0;
  try {
    // With DestDir "?" nothing is opened and 0 is returned. When MemberLoop throws, CloseArchive
    // is not reached and the stream stays open.
    if (destDir_ != "?") {
      OpenArchive();
      result = MemberLoop();
      CloseArchive();
    }
  } catch (...) {
    AbortRequested = false;
    throw;
  }
  AbortRequested = false;
  return result;
}

void TUnZipper::OpenArchive() {
  if (!archiveStream_)
    archiveStream_ = std::make_unique<TLFNFileStream>(zipName_, fmOpenReadShareDenyWrite);
  // The catalogue is read again when there is none or the file's last-write time differs from the
  // one ReadZip recorded; a missing time counts as 0.
  if (!catalogue_ || archiveStream_->LastWriteTime().value_or(0) != archiveTime_) ReadZip();
}

void TUnZipper::CloseArchive() {
  if (!KeepZipOpen) archiveStream_.reset();
}

void TUnZipper::FreeCatalogue() {
  // The sorted view is dropped first; it holds pointers into the catalogue's records without
  // owning them.
  sortedOwn_.reset();
  sortedMembers_ = nullptr;
  catalogue_.reset();
}

void TUnZipper::ClearZip() {
  archiveStream_.reset();
  FreeCatalogue();
  endRecord_.Clear();
  archiveTime_ = 0;
  spanMode_ = 0;
  zipName_.clear();
}

// ---------------------------------------------------------------------------------------
// Catalogue
// ---------------------------------------------------------------------------------------

void TUnZipper::ProcessMessagesAndCheckAbort() {
  if (!DoProcessMessages) return;
  toolkit::ProcessMessages();
  CheckAbort();
}

void TUnZipper::CheckAbort() {
  // The flag is cleared before throwing, so one request cancels once.
  if (AbortRequested) {
    AbortRequested = false;
    throw decode::EUserCanceled("User Aborted Operation");
  }
}

bool TUnZipper::ScanLocalHeaders() {
  FreeCatalogue();
  TLFNFileStream& stream = *archiveStream_;
  bool exe = winpath::ExtensionOf(zipName_) == ".EXE";
  // A self-extracting program is searched from byte 14000 on, past where its program part is taken
  // to lie.
  stream.Seek(exe ? 14000 : 0, 0);

  // Looks for "P" "K" 3 4. A byte that breaks the sequence is examined again as a "P";
  // every byte that is not a "P" counts towards the next message processing.
  static constexpr uint8_t kSequence[4] = {'P', 'K', 3, 4};
  int matched = 0;
  uint32_t others = 0;
  for (;;) {
    int b = stream.ReadByte();
    // End of file without the sequence: no member was found, and ScanOrFail reports the file as
    // not a zip.
    if (b < 0) return false;
    // "PPK\3\4": the second "P" breaks the match and resets it, is then taken as a new "P" (not
    // counted), and "K", 3, 4 complete the match.
    if (matched > 0 && b != kSequence[matched]) matched = 0;
    if (matched == 0 && b != 'P') {
      if (++others % 10240 == 0) ProcessMessagesAndCheckAbort();
      continue;
    }
    if (++matched == 4) break;
  }
  // Back to the signature, which ReadLocal reads as part of the header.
  stream.Seek(-4, 1);

  catalogue_ = std::make_unique<TSortedZip>(dupError);
  sortedMembers_ = catalogue_.get();
  for (;;) {
    auto record = std::make_unique<TZipHeaderInfo>();
    // The scan ends at the first place that does not read as a local header, such as the central
    // directory.
    if (!record->ReadLocal(stream)) break;
    // Forward only: the sizes are taken as unsigned, so a hostile size cannot send the scan
    // back to a header it has already read.
    int64_t skip = static_cast<int64_t>(static_cast<uint32_t>(record->CompressedSize)) +
                   record->ExtraLength + (record->HasDataDescriptor() ? 16 : 0);
    catalogue_->Add(record.get());
    record.release();
    stream.Seek(skip, 1);
  }
  // A scanned catalogue is treated as one disk, with the central directory taken to begin where
  // the scan stopped and holding as many records as members were found.
  endRecord_.DiskNumber = 0;
  currentDisk_ = 0;
  endRecord_.CentralDirOffset = static_cast<uint32_t>(stream.Position());
  endRecord_.TotalEntries = static_cast<uint16_t>(catalogue_->Count());
  return true;
}

void TUnZipper::ScanOrFail() {
  // The hourglass is put back to the default cursor on both the normal and the throwing path.
  toolkit::SetCursor(toolkit::Cursor::HourGlass);
  bool found;
  try {
    found = ScanLocalHeaders();
  } catch (...) {
    toolkit::SetCursor(toolkit::Cursor::Default);
    throw;
  }
  toolkit::SetCursor(toolkit::Cursor::Default);
  if (!found) {
    ClearZip();
    throw decode::EBadZipFile("Not a valid zip file!");
  }
}

std::string TUnZipper::ReadBytesAt(int64_t position, int64_t length) {
  std::string bytes;
  // A negative position or a length of 0 or less gives empty text; a short read shrinks the
  // result, and a failed one empties it.
  if (position < 0 || length <= 0) return bytes;
  archiveStream_->Seek(position, 0);
  bytes.resize(static_cast<size_t>(length));
  int32_t got = archiveStream_->Read(bytes.data(), static_cast<int32_t>(length));
  bytes.resize(static_cast<size_t>(got > 0 ? got : 0));
  return bytes;
}

void TUnZipper::ReadZip() {
  try {
    // The time is recorded first; OpenArchive compares against it to see whether the file changed.
    archiveTime_ = archiveStream_->LastWriteTime().value_or(0);
    FreeCatalogue();
    bool scanned = false;
    if (endRecord_.FindEndRecord(*archiveStream_)) {
      currentDisk_ = endRecord_.DiskNumber;
      if (endRecord_.DiskNumber == 0) {
        spanMode_ = 0;
      } else {
        // Spanned sets on a removable drive letter (mode 1) are read from disks with prompts and
        // labels; any other place, a UNC path included since root[1] is not ':', uses numbered
        // files (mode 2).
        std::string root = platform::AsciiUpper(LeftStr(zipName_, 3));
        spanMode_ = root.size() >= 2 && root[1] == ':' &&
                            platform::GetDriveType(root) == platform::DriveType::Removable
                        ? 1
                        : 2;
      }
      if (endRecord_.TotalEntries != 0) {
        if (spanMode_ != 0 && endRecord_.CentralDirDisk != currentDisk_)
          OpenDisk(endRecord_.CentralDirDisk + 1);
        archiveStream_->Seek(endRecord_.CentralDirOffset, 0);
        uint8_t signature[4];
        // No central record where the end record points: the local headers are scanned instead.
        if (archiveStream_->Read(signature, 4) == 4 && GetU32(signature) == kCentralSignature) {
          archiveStream_->Seek(-4, 1);
        } else {
          ScanOrFail();
          scanned = true;
        }
      }
    } else {
      if (OnInCompleteZip) OnInCompleteZip(*this, IncompleteZipMode);
      if (IncompleteZipMode == izAssumeMulti) {
        ClearZip();
        throw decode::EIncompleteZip("Incomplete Zip File");
      }
      ScanOrFail();
      scanned = true;
    }

    if (!scanned) {
      catalogue_ = std::make_unique<TSortedZip>(dupError);
      sortedMembers_ = catalogue_.get();
    }
    const bool spanned = endRecord_.DiskNumber != 0;
    const int64_t archiveSize = spanned ? 0 : archiveStream_->Size();
    // currentDisk_ is 0-based and OpenDisk 1-based, so + 2 opens the following volume: on disk 2
    // it asks for volume 4, which becomes disk 3.
    std::function<TS_BufferStream*()> nextDisk = [this] { return OpenDisk(currentDisk_ + 2); };
    const int total = endRecord_.TotalEntries;
    std::vector<std::unique_ptr<TZipHeaderInfo>> read;
    for (int i = 0; i < total; ++i) {
      auto record = std::make_unique<TZipHeaderInfo>();
      TS_BufferStream* stream = archiveStream_.get();
      std::string comment;
      bool ok = record->ReadCentral(stream, !scanned && spanMode_ != 0 ? &nextDisk : nullptr,
                                    spanned ? &comment : nullptr);
      // After a scan the records are read from where it stopped; each one that reads and that Find
      // locates among the scanned members fills that member in, and the rest are dropped.
      if (scanned) {
        int32_t index = 0;
        if (ok && catalogue_->Find(record.get(), index)) catalogue_->Member(index)->Assign(*record);
        continue;
      }
      // A record that cannot be read in full makes the whole catalogue unusable: the
      // records behind it cannot be found, and a member must never be listed with fields
      // that were not read.
      if (!ok)
        BadCatalogue(*this, "Central directory record " + std::to_string(i + 1) + " of " +
                                std::to_string(total) + " cannot be read.");
      // Only on one disk, where the file size is known: a local header that would end past the
      // file is refused.
      if (!spanned && static_cast<int64_t>(record->RelOffset) + kLocalHeaderSize > archiveSize)
        BadCatalogue(*this, "Central directory record " + std::to_string(i + 1) +
                                " points outside the file.");
      // On spanned sets a member's comment is read with its record; otherwise FileComment reads it
      // when first asked.
      if (spanned && record->HasComment()) record->SetFileComment(comment);
      read.push_back(std::move(record));
    }
    // Needs the stream right behind the last record, where the loop above left it.
    if (!scanned && !spanned) CheckCentralDirectoryExtent();
    if (!scanned) {
      std::vector<archive::TObject*> items;
      items.reserve(read.size());
      for (auto& r : read) items.push_back(r.get());
      catalogue_->AddAll(items);  // raises on a duplicate offset: nothing is taken then
      // Ownership passes to the catalogue only once AddAll has returned; on a throw the vector
      // still frees every record.
      for (auto& r : read) r.release();
    }

    // A spanned set's comment is read now, from the volume holding the end record; on one disk
    // ZipComment reads it when first asked.
    if (spanned && endRecord_.HasComment()) {
      if (endRecord_.DiskNumber != currentDisk_) OpenDisk(endRecord_.DiskNumber + 1);
      endRecord_.ZipComment = ReadBytesAt(endRecord_.ZipCommentPos, endRecord_.ZipCommentLength);
    }
    currentDisk_ = endRecord_.DiskNumber;
    SetSortOrder(SortMode);
  } catch (...) {
    // A catalogue that could not be read in full is never kept: the next opening reads it
    // again instead of using a partial list.
    FreeCatalogue();
    throw;
  }
}

// Runs with the stream right behind the last central record, so its position is where the
// directory ends.
void TUnZipper::CheckCentralDirectoryExtent() {
  constexpr uint32_t kDigitalSignature = 0x05054B50;  // may close a central directory
  const TEndCentral& e = endRecord_;
  int64_t end = archiveStream_->Position();
  uint8_t next[6] = {};
  if (e.TotalEntries == 0) {
    archiveStream_->Seek(e.CentralDirOffset, 0);
    const bool records = archiveStream_->Read(next, 4) == 4 && GetU32(next) == kCentralSignature;
    // An end record that counts no members must also give no size, no entries on its disk and no
    // record at its offset.
    if (e.EntriesOnDisk != 0 || e.CentralDirSize != 0 || records)
      BadCatalogue(*this, "The end record counts no members, but there is a central directory.");
    return;
  }
  if (e.EntriesOnDisk != e.TotalEntries)
    BadCatalogue(*this, "The end record counts " + std::to_string(e.EntriesOnDisk) +
                            " members on its disk and " + std::to_string(e.TotalEntries) +
                            " in all.");
  const bool more = archiveStream_->Read(next, 6) == 6 && GetU32(next) == kCentralSignature;
  // A digital signature block (signature, 2-byte length, data) belongs to the directory: with the
  // directory at 5000, the stream at 5460 and a 20-byte block, the end is 5486, and the size must
  // be 486.
  if (GetU32(next) == kDigitalSignature) end += 6 + GetU16(next + 4);
  if (more || end - e.CentralDirOffset != e.CentralDirSize)
    BadCatalogue(*this,
                 "The end record says " + std::to_string(e.TotalEntries) + " members in " +
                     std::to_string(e.CentralDirSize) + " bytes, but the central directory " +
                     (more ? "holds more records."
                           : "takes " + std::to_string(end - e.CentralDirOffset) + " bytes."));
}

void TUnZipper::SetSortOrder(TZipSortMode mode) {
  sortedOwn_.reset();
  // ByNone uses the catalogue's own order.
  if (mode == ByNone || !catalogue_) {
    sortedMembers_ = catalogue_.get();
  } else {
    // A second list over the same records, not owning them, so replacing it frees only the view;
    // dupAccept lets it hold every record of the catalogue.
    sortedOwn_ = std::make_unique<TSortedZip>(dupAccept);
    sortedOwn_->OwnsItems = false;
    sortedOwn_->SortMode = mode;
    std::vector<archive::TObject*> items;
    items.reserve(catalogue_->Count());
    for (int32_t i = 0; i < catalogue_->Count(); ++i) items.push_back(catalogue_->Get(i));
    sortedOwn_->AddAll(items);
    sortedMembers_ = sortedOwn_.get();
  }
  SortMode = mode;
}

int TUnZipper::Count() const {
  return catalogue_ ? catalogue_->Count() : 0;
}

void TUnZipper::CheckIndex(int index) const {
  if (index < 0 || index >= Count())
    throw platform::EListError(FormatText("Index %d is out of range", index));
}

const TZipHeaderInfo& TUnZipper::Member(int index) const {
  CheckIndex(index);
  return *sortedMembers_->Member(index);
}

std::string TUnZipper::FileName(int index) const {
  return Member(index).FileName();
}

std::string TUnZipper::FullName(int index) const {
  return Member(index).FullName();
}

std::string TUnZipper::FileComment(int index) {
  CheckIndex(index);
  TZipHeaderInfo* member = sortedMembers_->Member(index);
  // No comment recorded: nothing is read.
  if (member->CommentLength == 0) return "";
  if (member->FileComment()) return *member->FileComment();
  uint32_t centralOffset = member->CentralOffset;
  OpenArchive();
  // OpenArchive may have read the catalogue again (the file changed): look again.
  CheckIndex(index);
  member = sortedMembers_->Member(index);
  std::string header = ReadBytesAt(centralOffset, kCentralHeaderSize);
  std::string comment;
  if (header.size() == kCentralHeaderSize) {
    const auto* h = reinterpret_cast<const uint8_t*>(header.data());
    // The comment follows the fixed header, the name and the extra field, whose lengths are at
    // bytes 28 and 30; its own length is at 32.
    int64_t at = centralOffset + kCentralHeaderSize + GetU16(h + 28) + GetU16(h + 30);
    comment = ReadBytesAt(at, GetU16(h + 32));
  }
  CloseArchive();
  // The recorded length is put back after SetFileComment, so it stays the one read from the
  // catalogue even when fewer bytes could be read.
  uint16_t length = member->CommentLength;
  member->SetFileComment(comment);
  member->CommentLength = length;
  return comment;
}

void TUnZipper::SetFileComment(int index, const std::string& value) {
  CheckIndex(index);
  TZipHeaderInfo* member = sortedMembers_->Member(index);
  // CommentsChanged is set only when the text differs from the one held.
  if (member->FileComment() && *member->FileComment() == value) return;
  member->SetFileComment(value);
  endRecord_.CommentsChanged = true;
}

std::string TUnZipper::ZipComment() {
  if (endRecord_.ZipCommentLength == 0) return "";
  if (endRecord_.ZipComment) return *endRecord_.ZipComment;
  OpenArchive();
  std::string comment = ReadBytesAt(endRecord_.ZipCommentPos, endRecord_.ZipCommentLength);
  CloseArchive();
  endRecord_.ZipComment = comment;
  return comment;
}

void TUnZipper::SetZipComment(const std::string& value) {
  if (endRecord_.ZipComment && *endRecord_.ZipComment == value) return;
  endRecord_.ZipComment = value;
  // The length is capped at 0xFFFF: a 70,000-character comment records 65535 while the text is
  // kept whole.
  endRecord_.ZipCommentLength = static_cast<uint16_t>(std::min<size_t>(value.size(), 0xFFFF));
  endRecord_.CommentsChanged = true;
}

// ---------------------------------------------------------------------------------------
// Spanned sets
// ---------------------------------------------------------------------------------------

TLFNFileStream* TUnZipper::OpenDisk(int volume) {
  archiveStream_.reset();
  std::string fName = zipName_;
  std::string lastMissing;
  for (;;) {
    if (OnGetNextDisk)
      OnGetNextDisk(*this, volume, fName);
    else
      DefaultNextDisk(*this, volume, fName);
    // On disks, a label that does not match the wanted volume asks for the disk again.
    if (verifyDiskLabels_ && !fName.empty() && !LabelMatches(volume)) continue;
    // An empty name, such as a cancelled prompt, ends the run.
    if (fName.empty()) throw decode::EUserCanceled("User canceled loading new disk.");
    if (platform::FileExists(fName)) break;
    // A volume file that is not there: asking again only helps when the answer can change
    // (a disk prompt). Numbered files that the handler names twice are simply missing.
    if (spanMode_ != 1 && fName == lastMissing)
      throw platform::EFOpenError("Cannot find volume " + std::to_string(volume) +
                                  " of the spanned set: " + fName);
    lastMissing = fName;
  }
  archiveStream_ = std::make_unique<TLFNFileStream>(fName, fmOpenRead);
  // Volume is 1-based: OpenDisk(3) leaves currentDisk_ at 2. The opened file becomes zipName_, and
  // its time is recorded so OpenArchive does not read the catalogue again.
  currentDisk_ = volume - 1;
  archiveTime_ = archiveStream_->LastWriteTime().value_or(0);
  zipName_ = fName;
  return archiveStream_.get();
}

bool TUnZipper::LabelMatches(int volume) {
  if (spanMode_ != 1) return true;
  std::string root = platform::AsciiUpper(LeftStr(zipName_, 3));
  std::string label = LeftStr(platform::GetVolumeLabel(root).value_or(""), 11);
  // Only the first 11 characters of the label count, and their last three must be the volume
  // number: "BACKUP002" matches volume 2, and a disk with no label matches none.
  return RightStr(label, 3) == ThreeDigits(volume);
}

void TUnZipper::DefaultNextDisk(TUnZipper&, int nextDisk, std::string& fName) {
  if (spanMode_ == 1) {
    toolkit::SetCursor(toolkit::Cursor::Default);
    toolkit::ModalResult answer = toolkit::MessageDlg(
        "Please insert disk " + std::to_string(nextDisk) + " of the multi-disk set.",
        toolkit::MsgKind::Confirmation, toolkit::mbOK | toolkit::mbCancel);
    // Cancel clears the name, which OpenDisk turns into EUserCanceled.
    if (answer != toolkit::ModalResult::OK) fName.clear();
    toolkit::SetCursor(toolkit::Cursor::HourGlass);
  } else {
    char extension[16];
    std::snprintf(extension, sizeof extension, ".%3.3d", nextDisk);
    // The extension becomes the volume number: "set.zip" with volume 2 becomes "set.002", with
    // volume 1000 "set.1000".
    fName = winpath::ChangeExtension(fName, extension);
  }
}

// ---------------------------------------------------------------------------------------
// The member loop
// ---------------------------------------------------------------------------------------

int TUnZipper::MemberLoop() {
  auto state = std::make_unique<decode::TUnZipState>();
  // The destination folder is made before any member; a test run writes nothing.
  if (!destDir_.empty() && !TestOnly && !platform::DirectoryExists(destDir_))
    platform::ForceDirectories(destDir_);

  // Spanned sets are extracted in catalogue order; the caller's sort order is put back afterwards,
  // also when the loop throws.
  const bool switchOrder = endRecord_.DiskNumber != 0 && SortMode != ByNone;
  const TZipSortMode remembered = SortMode;
  if (switchOrder) SetSortOrder(ByNone);
  try {
    totalBytesToDo_ = 0;
    totalBytesDone_ = 0;
    const int count = Count();
    int selectedCount = count;
    for (int i = 0; i < count; ++i) {
      TZipHeaderInfo* member = sortedMembers_->Member(i);
      // A member is selected by DoAll or by a FilesList pattern matching its lower-cased full
      // name; a folder entry (empty file name) is never selected without RecreateDirs. Selected
      // uncompressed sizes make up the total for progress.
      member->Selected = DoAll;
      if (!member->FileName().empty() || RecreateDirs) {
        std::string name = platform::AnsiLower(member->FullName());
        for (const std::string& line : FilesList) {
          if (IsMatch(platform::AnsiLower(line), name)) {
            member->Selected = true;
            break;
          }
        }
        if (member->Selected)
          totalBytesToDo_ += member->UncompressedSize;
        else
          --selectedCount;
      } else {
        member->Selected = false;
        --selectedCount;
      }
    }
    // Every skipped or failed member decrements FilesCount, so what remains is the number of
    // members that came out whole.
    state->FilesCount = selectedCount;
    bool stopNow = false;
    if (OnStartUnZipInfo) OnStartUnZipInfo(*this, selectedCount, totalBytesToDo_, stopNow);
    if (selectedCount > 0 && !stopNow) {
      // The physical order and the folder caches are built anew each run, so changes on disk
      // between runs are seen.
      IndexPhysicalOrder();
      linkFreeFolders_.clear();
      existingFolders_.clear();
      // With DoAll every member is selected but the folder entries that RecreateDirs does
      // not want; those were counted out above and are passed over like any other.
      for (int i = 0; i < count; ++i) {
        if (!sortedMembers_->Member(i)->Selected) continue;
        // Retry is set when OnBadPassword gave a new password after a failed check of the data;
        // the same member is then extracted again.
        do {
          UnZipMember(i, *state);
        } while (state->Retry);
      }
    }
  } catch (...) {
    if (switchOrder) SetSortOrder(remembered);
    throw;
  }
  if (switchOrder) SetSortOrder(remembered);
  return state->FilesCount;
}

// ---------------------------------------------------------------------------------------
// decode::MemberHost
// ---------------------------------------------------------------------------------------

// Input blocks come thousands of times a second, and on Windows every look at the message
// queue is a call into the system: messages are processed when kMessageInterval has passed
// since they last were, which keeps the windows as alive as a person can tell. An abort
// request is looked at before every block.
void TUnZipper::BeforeInputBlock() {
  // With DoProcessMessages off, neither messages nor abort requests are looked at here.
  if (!DoProcessMessages) return;
  constexpr auto kMessageInterval = std::chrono::milliseconds(20);
  const auto now = std::chrono::steady_clock::now();
  if (now - messagesProcessed_ >= kMessageInterval) {
    messagesProcessed_ = now;
    toolkit::ProcessMessages();
  }
  CheckAbort();
}

int32_t TUnZipper::ReadArchive(uint8_t* buffer, int32_t count) {
  return archiveStream_->Read(buffer, count);
}

bool TUnZipper::CanContinueOnNextVolume() {
  // Only a spanned set with a disk handler can go on; the constructor installs one.
  return endRecord_.DiskNumber != 0 && static_cast<bool>(OnGetNextDisk);
}

void TUnZipper::OpenNextVolume() {
  // The volume after the current one, as in ReadZip.
  OpenDisk(currentDisk_ + 2);
}

void TUnZipper::SkipArchive(int64_t count) {
  archiveStream_->Seek(count, 1);
}

int64_t TUnZipper::OutputPosition() {
  // In a test run there is no output file; the bytes the decoder hands over are counted instead.
  return outStream_ ? outStream_->Position() : testWritten_;
}

void TUnZipper::WriteOutputFile(const uint8_t* data, int32_t count) {
  if (!outStream_) {
    testWritten_ += count;
    return;
  }
  // A short write throws, so a full disk fails the member rather than leaving a truncated file
  // that looks finished.
  if (outStream_->Write(data, count) != count)
    throw platform::EInOutError("Cannot write " + outStream_->FileName(), outStream_->LastError(),
                                outStream_->FileName());
}

void TUnZipper::OutputFlushed(int32_t count, int32_t written) {
  if (OnFilePercentDone)
    OnFilePercentDone(*this, Percent(currentHeader_.UncompressedSize, written));
  if (OnTotalPercentDone) {
    // The total counts the bytes of every flushed block across the run, against the selected
    // members' sum from MemberLoop.
    totalBytesDone_ += count;
    OnTotalPercentDone(*this, Percent64(totalBytesDone_, totalBytesToDo_));
  }
}

}  // namespace archive
