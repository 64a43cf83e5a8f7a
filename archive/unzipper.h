// The extraction component `TUnZipper`: its properties and events, opening and closing the
// archive, the catalogue (ReadZip, ScanLocalHeaders, the sorted member list and the indexed
// accessors), the member loop with selection and totals, volume changes of spanned sets,
// and the extraction of one member (UnZipMember, in unzipmember.cpp).
//
// The component lends its archive stream, output file and events to the entry decoder
// through decode::MemberHost, once per block.
#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "archive/filelib.h"
#include "archive/zipobj.h"
#include "decode/unzip_state.h"
#include "toolkit/component.h"

namespace archive {

enum TUZOverwriteMode : uint8_t { Prompt = 0, Always = 1, Never = 2 };
enum TIncompleteZipMode : uint8_t { izAssumeMulti = 0, izAssumeBad = 1 };
enum TSkipReason : uint8_t {
  srBadPassword = 0,
  srNoOverwrite = 1,
  srFileOpenError = 2,
  // The member's name would leave the destination folder or is not a plain file name
  // ("..", a device name such as CON or LPT1, a colon after the drive, control characters).
  srUnsafeName = 3,
  // The member's data overlaps the next member's local header or data.
  srOverlappingData = 4,
  // The member's compression method has no decoder here (nothing is written).
  srUnsupportedMethod = 5,
  // The member is encrypted in a way this reader does not decrypt: WinZip's AES (method
  // 99) or PKWARE's strong encryption (flag bit 6).
  srUnsupportedEncryption = 6,
  // A recorded size of 2 GiB or more, the zip64 mark 0xFFFFFFFF among them: the data path
  // counts a member's bytes in 32 bits.
  srUnsupportedSize = 7,
  // The member's data is damaged: its decoder stopped on data it cannot decode, the output
  // is not as long as recorded, or the encryption header is missing. (A wrong CRC alone is
  // reported through OnBadCRC, an encrypted member's failure through OnBadPassword.)
  srDamagedData = 8,
  // The destination path is longer than the Windows build can create (MAX_PATH).
  srPathTooLong = 9,
  // A symbolic link or reparse point stands where one of the member's folders goes below
  // the destination folder; nothing is written through it.
  srLinkInPath = 10,
};

// A short English description of a skip reason, for reports.
const char* DescribeSkipReason(TSkipReason reason);

// A non-visual component of the toolkit: an owner destroys it with itself, and its
// component state says whether it is being designed or loaded.
class TUnZipper : public toolkit::TComponent, public decode::MemberHost {
 public:
  static constexpr int kThisVersion = 217;

  explicit TUnZipper(toolkit::TComponent* owner = nullptr);
  ~TUnZipper() override;
  TUnZipper(const TUnZipper&) = delete;
  TUnZipper& operator=(const TUnZipper&) = delete;

  // After the component has been read from its form description: ThisVersion is 217 again,
  // DefaultNextDisk answers OnGetNextDisk unless a handler was loaded, and the component
  // is no longer loading.
  virtual void Loaded();

  // ---- Properties ----
  int ThisVersion() const { return thisVersion_; }
  void SetThisVersion(int) { thisVersion_ = kThisVersion; }  // the version is never set
  const std::string& ZipName() const { return zipName_; }
  // A name ending in "?" asks with the open-file dialog (EUserCanceled when cancelled). A
  // new name (other than the current one in letter case) forgets the previous archive.
  // While the component is being designed the name is only stored.
  virtual void SetZipName(const std::string& value);
  const std::string& DestDir() const { return destDir_; }
  // "?" asks with the folder browser (EUserCanceled when cancelled); one trailing "\" goes.
  void SetDestDir(const std::string& value);
  const std::string& RootDir() const { return rootDir_; }
  void SetRootDir(const std::string& value);  // non-empty: ends with "\"
  virtual bool VerifyDiskLabels() const { return verifyDiskLabels_; }
  virtual void SetVerifyDiskLabels(bool value) { verifyDiskLabels_ = value; }
  virtual int SpanMode() const { return spanMode_; }
  virtual void SetSpanMode(int value) { spanMode_ = value; }

  TZipSortMode SortMode = ByNone;  // takes effect at the next catalogue reading
  bool RecreateDirs = false;
  TUZOverwriteMode OverwriteMode = Prompt;
  std::vector<std::string> FilesList;
  bool DoAll = false;
  TIncompleteZipMode IncompleteZipMode = izAssumeMulti;
  bool KeepZipOpen = false;
  bool DoProcessMessages = true;
  bool RetainAttributes = true;
  std::string Password;
  bool AbortRequested = false;
  // Decode and check every selected member without creating folders or files (the members'
  // outputs are counted and discarded). The events fire as in an extraction.
  bool TestOnly = false;
  // The member's file stays open through OnEndUnZip, whose handler moves it to its place
  // through the component (MoveFinishedFile: the file is opened once in all), or closes it
  // (CloseFinishedFile) before it deletes or copies it by its path. Off, the file is closed
  // before OnEndUnZip.
  bool HandlerMovesOpenFile = false;

  // ---- Events ----
  std::function<void(TUnZipper& sender, int numFiles, int64_t totalBytes, bool& stopNow)>
      OnStartUnZipInfo;
  std::function<void(TUnZipper& sender, int percent)> OnFilePercentDone;
  std::function<void(TUnZipper& sender, int percent)> OnTotalPercentDone;
  std::function<void(TUnZipper& sender, int fileIndex, const std::string& fName, bool& skip)>
      OnStartUnZip;
  std::function<void(TUnZipper& sender, int fileIndex, const std::string& fName)> OnEndUnZip;
  std::function<void(TUnZipper& sender, bool& overWriteIt, int fileIndex, std::string& fName)>
      OnPromptForOverwrite;
  std::function<void(TUnZipper& sender, TSkipReason reason, const std::string& fName,
                     int fileIndex)>
      OnSkippingFile;
  std::function<void(TUnZipper& sender, int fileIndex, std::string& newPassword)> OnBadPassword;
  std::function<void(TUnZipper& sender, uint32_t calcCrc, uint32_t storedCrc, int fileIndex)>
      OnBadCRC;
  std::function<void(TUnZipper& sender, TIncompleteZipMode& incompleteMode)> OnInCompleteZip;
  std::function<void(TUnZipper& sender, int nextDisk, std::string& fName)> OnGetNextDisk;

  // ---- Operations ----
  // Extracts the selected members of ZipName into DestDir; returns the number extracted.
  int UnZip();
  // Makes sure the archive is open and its catalogue current.
  void OpenArchive();
  void CloseArchive();  // unless KeepZipOpen
  void ClearZip();      // forgets the archive, ZipName included
  // For OnEndUnZip's handler, while the member's file is complete, checked and still open
  // (HandlerMovesOpenFile; it is closed when the handler returns): moves the file named
  // `from` to `to` on its volume without replacing anything, through the handle that wrote
  // it, so a placed file is opened once. Another file, or one the handle cannot move, is
  // closed and moved by its path (platform::MoveFile); the result is that of the move.
  platform::FsError MoveFinishedFile(const std::string& from, const std::string& to);
  // Closes the member's file before the handler deletes or copies it.
  void CloseFinishedFile() { outStream_.reset(); }

  // ---- Catalogue ----
  int Count() const;
  std::string FileName(int index) const;
  std::string FullName(int index) const;
  std::string FileComment(int index);
  void SetFileComment(int index, const std::string& value);
  std::string ZipComment();
  void SetZipComment(const std::string& value);
  // The record of member `index` in SortedMembers order.
  const TZipHeaderInfo& Member(int index) const;
  const TEndCentral& EndRecord() const { return endRecord_; }
  void SetSortOrder(TZipSortMode mode);
  int CurrentDisk() const { return currentDisk_; }

  // ---- Internal steps, public for the tests ----
  void ReadZip();
  bool ScanLocalHeaders();
  int MemberLoop();
  void UnZipMember(int fileIndex, decode::TUnZipState& state);
  // Opens volume `volume` (1-based) of a spanned set, asking OnGetNextDisk for its file.
  TLFNFileStream* OpenDisk(int volume);
  bool LabelMatches(int volume);
  void DefaultNextDisk(TUnZipper& sender, int nextDisk, std::string& fName);
  TLFNFileStream* ArchiveStream() const { return archiveStream_.get(); }

  // ---- decode::MemberHost ----
  void BeforeInputBlock() override;
  int32_t ReadArchive(uint8_t* buffer, int32_t count) override;
  bool CanContinueOnNextVolume() override;
  void OpenNextVolume() override;
  void SkipArchive(int64_t count) override;
  int64_t OutputPosition() override;
  void WriteOutputFile(const uint8_t* data, int32_t count) override;
  void OutputFlushed(int32_t count, int32_t written) override;

 private:
  void CheckIndex(int index) const;
  void FreeCatalogue();
  // Runs the local-header scan with the hourglass cursor; EBadZipFile when it finds nothing.
  void ScanOrFail();
  // Outside spanned sets, the end record's counts and size must agree with the central
  // directory just read (the stream stands behind its last record); EBadZipFile otherwise.
  void CheckCentralDirectoryExtent();
  // Reads `length` bytes at `position` of the open archive (fewer when the file ends).
  std::string ReadBytesAt(int64_t position, int64_t length);
  void ProcessMessagesAndCheckAbort();
  // EUserCanceled when AbortRequested is set (which it clears).
  void CheckAbort();
  // The members' local headers in physical order, for the overlap guard (built by the
  // member loop): outside spanned sets every member counts as being on disk 0, whatever its
  // record says, since the data path reads them all from the one file.
  void IndexPhysicalOrder();
  // The member's data, which ends at `dataEnd`, runs over the next local header on its disk.
  bool OverlapsNextMember(const TZipHeaderInfo& member, uint64_t dataEnd) const;
  // A link at one of the folders of `folder` (which ends in "\") below DestDir.
  bool LinkInPath(const std::string& folder);
  // Creates the member's output file in `folder` (made again when it has gone since it was
  // last seen).
  TLFNFileStream* CreateOutput(const std::string& folder, const std::string& target);
  // Writes the pending bytes (EInOutError when the disk refuses them) and sets the file's
  // time and attributes from the record; the file stays open for OnEndUnZip.
  void FinishOutput(const TZipHeaderInfo& header);
  // Closes and deletes the unverified output of a failed member.
  void DiscardOutput(const std::string& target);
  void GiveUp(decode::TUnZipState& state, TSkipReason reason, int fileIndex);
  // The member's record refuses it before anything is read or written: its method,
  // encryption or sizes are not supported, or its encryption header cannot be there.
  std::optional<TSkipReason> Unsupported(const TZipHeaderInfo& header) const;
  // Locating a member's data: reads its local header at its offset and moves the archive
  // behind the header's name and extra field; returns the header's whole length.
  // EFatalUnzipError when the archive ends inside the header.
  int64_t SeekToData(const TZipHeaderInfo& header);
  // Has the second thread decrypt the first chunks of the next member the loop extracts
  // after `fileIndex` while this one is finished and placed (an encrypted, compressed member
  // on the current disk whose password check passes); nothing is changed when it cannot.
  void PrefetchNextMember(int fileIndex, decode::TUnZipState& state);

  int thisVersion_ = kThisVersion;
  std::string zipName_;
  std::string destDir_;
  std::string rootDir_;
  bool verifyDiskLabels_ = true;
  int spanMode_ = 0;

  TZipHeaderInfo currentHeader_;
  std::unique_ptr<TSortedZip> catalogue_;
  TSortedZip* sortedMembers_ = nullptr;  // catalogue_ itself in ByNone order
  std::unique_ptr<TSortedZip> sortedOwn_;
  int64_t archiveTime_ = 0;
  int currentDisk_ = 0;
  std::unique_ptr<TLFNFileStream> archiveStream_;
  uint8_t localHeader_[kLocalHeaderSize] = {};
  TEndCentral endRecord_;
  int64_t totalBytesToDo_ = 0;
  int64_t totalBytesDone_ = 0;

  // The member being written: its output file (absent in TestOnly), the bytes counted in
  // TestOnly, and its recorded size for the file percentage.
  std::unique_ptr<TLFNFileStream> outStream_;
  int64_t testWritten_ = 0;

  // Per run: every member's local header in physical order (the disk as the guard counts
  // it, the offset, the member's index in Catalogue), the destination folders found free of
  // links, and those made or found (members of many folders may come in any order).
  struct PhysicalPlace {
    uint32_t disk;
    uint32_t offset;
    int32_t index;
    auto operator<=>(const PhysicalPlace&) const = default;
  };
  std::vector<PhysicalPlace> physicalOrder_;
  std::unordered_set<std::string> linkFreeFolders_;
  std::unordered_set<std::string> existingFolders_;
  // When messages were last processed before an input block.
  std::chrono::steady_clock::time_point messagesProcessed_;
};

}  // namespace archive
