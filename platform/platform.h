// The operating-system services the setup and the archive reader ask of Windows, and
// nothing more.
//
// Contract, for both backends (platform/win32 and platform/posix):
// - Every path is a Windows path in UTF-8: a drive letter, backslashes, no trailing
//   backslash on folders (a drive root is "C:"). The POSIX backend maps drive letters to
//   host folders the way Wine does: "Z:" is the host root "/", "C:" is a sandbox folder
//   (SetSandboxRoot, or the environment variable SETUP_SANDBOX), created on first use with
//   its own Program Files, system, Programs-menu and desktop folders and registry file.
//   Names match without regard to letter case on both (POSIX looks them up as Wine does),
//   and "." and ".." never lead outside a drive.
// - Nothing here throws for a missing file, a folder in the way or a read-only target: the
//   result says what happened (FsError, std::optional, false). Only File::Open's callers
//   turn failures into exceptions (see exceptions.h).
// - POSIX has no sharing modes: files are never "in use" there unless a test marks them so
//   (platform/posix/sandbox.h); Windows reports a sharing violation as FsError::InUse.
// - Text: UTF-8 inside, converted at the boundary (UTF-16 for the Win32 API). A name that
//   the file system cannot hold gives FsError::Invalid, never a crash.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fserror.h"

// <windows.h> turns these names into macros for its own A/W functions; the platform's
// functions of the same names win wherever this header is included after it.
#undef CopyFile
#undef CreateDirectory
#undef DeleteFile
#undef GetDriveType
#undef MoveFile
#undef RemoveDirectory
#undef ShellExecute
#undef GetDiskFreeSpace

namespace platform {

// ---------------------------------------------------------------------------------------
// Files and folders
// ---------------------------------------------------------------------------------------

// The calls' errors (FsError) and their texts (DescribeFsError): platform/fserror.h.

// File attributes, with the Windows values.
constexpr uint32_t kAttrReadOnly = 0x01;
constexpr uint32_t kAttrHidden = 0x02;
constexpr uint32_t kAttrSystem = 0x04;
constexpr uint32_t kAttrDirectory = 0x10;
constexpr uint32_t kAttrArchive = 0x20;
constexpr uint32_t kAttrNormal = 0x80;  // a file with none of the other attributes
// A link (Windows: a junction or symbolic link; POSIX: a symbolic link). Listing shows it
// with the attributes of what it points to plus this bit (a link to a folder also has
// kAttrDirectory); RemoveDirectory on a link to a folder and DeleteFile on a link to a file
// remove the link itself, never what it points to.
constexpr uint32_t kAttrReparsePoint = 0x400;

bool FileExists(const std::string& path);       // a file (not a folder) exists
bool DirectoryExists(const std::string& path);  // a folder exists ("C:" counts)
// The path itself is a symbolic link or another reparse point (a junction), whether or not
// what it points to exists. FileExists and DirectoryExists look through links.
bool IsLink(const std::string& path);
// Something a file would replace is at the path: a file, or a link to anything (a dangling
// one too). FileExists || IsLink in one look.
bool FileOrLinkExists(const std::string& path);

// The attributes, or nullopt when nothing is there. On POSIX, read-only of a file is the
// absence of the owner's write permission (and the backend enforces it even for root);
// hidden is a name starting with "." or a hidden bit set earlier; the other bits are kept
// in the process's attribute store (POSIX has no such bits). A new file has the archive
// attribute; a file with no attribute at all reads as kAttrNormal, as on Windows.
std::optional<uint32_t> GetAttributes(const std::string& path);
FsError SetAttributes(const std::string& path, uint32_t attributes);

// Last-write time as seconds since 1970-01-01 UTC; comparable at two-second resolution
// (a time set from a DOS date-time reads back equal).
std::optional<int64_t> GetLastWriteTime(const std::string& path);
// Works on read-only files too (only the time attribute is written).
FsError SetLastWriteTime(const std::string& path, int64_t unixSeconds);

// DOS date-time (date in the high 16 bits, time in the low 16 bits) in local time.
// DosToUnixTime gives nullopt for a value that is not a valid date; UnixToDosTime clamps
// to the DOS range 1980-2107.
std::optional<int64_t> DosToUnixTime(uint32_t dosDateTime);
uint32_t UnixToDosTime(int64_t unixSeconds);

// The current time on the system's clock as local civil time, with the zone's offset from
// UTC in effect at that moment (daylight saving time included). Both come from one reading
// of the clock, so civil time minus the offset is the current UTC time. Windows:
// GetSystemTimeAsFileTime and FileTimeToLocalFileTime; POSIX: clock_gettime and
// localtime_r.
struct LocalTime {
  int year = 1970;
  int month = 1;   // 1-12
  int day = 1;     // 1-31
  int hour = 0;    // 0-23
  int minute = 0;  // 0-59
  int second = 0;  // 0-59 (60 only if the system shows a leap second)
  int millisecond = 0;
  int utcOffsetMinutes = 0;  // local time less UTC: +180 in Moscow, -300 in New York's winter
};
LocalTime LocalNow();

// Fails on read-only files (AccessDenied); a link is deleted itself.
FsError DeleteFile(const std::string& path);
FsError CopyFile(const std::string& from, const std::string& to, bool failIfExists);
FsError MoveFile(const std::string& from, const std::string& to);  // never replaces
FsError CreateDirectory(const std::string& path);                  // one level
// With all missing parents; an existing folder is success, a file in the way AlreadyExists.
FsError ForceDirectories(const std::string& path);
FsError RemoveDirectory(const std::string& path);  // empty folders only

struct DirEntry {
  std::string name;         // without the folder
  uint32_t attributes = 0;  // kAttrReparsePoint for a link (a dangling one has only that bit)
  uint64_t size = 0;
  int64_t lastWriteTime = 0;
};
// The entries of a folder, without "." and "..", in no particular order. On POSIX, host
// names that are not valid UTF-8 are left out (no Windows path can name them).
std::optional<std::vector<DirEntry>> ListDirectory(const std::string& path,
                                                   FsError* error = nullptr);

// An open file. Reads and writes move whole blocks; callers buffer (the archive reader's
// TS_BufferStream).
class File {
 public:
  enum class Mode {
    Read,           // read; others may read and write
    ReadDenyWrite,  // read; others may read but not write
    Create,         // create or truncate, read and write; others may read. A link or
                    // reparse point at the path is replaced by the new file, never followed
    CreateMovable,  // as Create, and the open file can be moved (MoveTo); on Windows others
                    // may open it only if they let it be deleted (FILE_SHARE_DELETE)
  };
  // nullptr on failure, with the reason in *error.
  static std::unique_ptr<File> Open(const std::string& path, Mode mode, FsError* error = nullptr);

  virtual ~File() = default;
  // Bytes read; fewer than asked only at the end of the file; -1 on an error.
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  // Bytes written; fewer than asked when the system refused the rest (disk full).
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  // origin 0 begin, 1 current, 2 end; the new position, or -1 on an error.
  virtual int64_t Seek(int64_t offset, int origin) = 0;
  virtual int64_t Size() = 0;
  virtual std::optional<int64_t> LastWriteTime() = 0;  // of the open file
  // Sets the open file's last-write time and attributes (each when given) after its last
  // write, with the result SetLastWriteTime and then SetAttributes by path would have, but
  // on the open file: one call on Windows, futimens and (when the mode changes) fchmod on
  // POSIX. A read-only file still carries the time.
  virtual FsError SetTimeAndAttributes(std::optional<int64_t> unixSeconds,
                                       std::optional<uint32_t> attributes) = 0;
  // Makes what was written reach the disk before the call returns (FlushFileBuffers;
  // POSIX fsync).
  virtual FsError Flush() = 0;
  // Moves the open file to `to` on its volume, never replacing anything there, with the
  // results MoveFile gives (AlreadyExists, PathNotFound, TooLong, ...); the file stays open
  // under its new name. Only a file opened by CreateMovable can be moved so (AccessDenied
  // otherwise): through the handle that wrote it on Windows (no second open of the file),
  // by its path on POSIX.
  virtual FsError MoveTo(const std::string& to) = 0;
  // Why the last failed or short read, write or seek stopped (DiskFull for a full disk).
  virtual FsError LastError() const = 0;
};

// Moves `from` to `to` on one volume in one step, replacing a file at `to` (never a
// folder, nor a read-only file: AccessDenied), and returns once the move is on the disk:
// there is no moment without a file at `to` (Windows: MoveFileEx with
// MOVEFILE_REPLACE_EXISTING and MOVEFILE_WRITE_THROUGH; POSIX: rename, then fsync of the
// target's folder). Another drive is another volume: FsError::Other.
FsError MoveFileReplacing(const std::string& from, const std::string& to);
// Makes the entries of a folder (files created, renamed or deleted in it) reach the disk:
// POSIX fsync of the folder; Windows has nothing to do (its file systems keep their own
// log of such changes). Both answer None for an existing folder, NotFound or PathNotFound
// for a missing one and Invalid for a file.
FsError FlushFolder(const std::string& folder);
// Deletes the file at the next start of the system (Windows: MoveFileEx with
// MOVEFILE_DELAY_UNTIL_REBOOT, which needs an administrator). POSIX records it, as Windows
// does, in the sandbox registry's value PendingFileRenameOperations of
// HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Session Manager. A path that is not
// there gives NotFound or PathNotFound (Windows would record it).
FsError DeleteFileAtReboot(const std::string& path);
// The files waiting for deletion at the next start, as Windows paths (for checks).
std::vector<std::string> FilesDeletedAtReboot();

// Free space for the caller on the volume holding `path` (an existing folder), and the
// volume's cluster size. Windows: GetDiskFreeSpaceExW, GetDiskFreeSpaceW of its root;
// POSIX: statvfs of the host folder, unless a test set a figure for the drive
// (posix::SimulateFreeSpace, or SETUP_FREE_SPACE="C=bytes[,D=bytes]" for a whole program).
struct DiskSpace {
  uint64_t freeBytes = 0;
  uint32_t clusterBytes = 0;
};
std::optional<DiskSpace> GetDiskSpace(const std::string& path);

// The short (8.3) form of an existing path (GetShortPathNameW), every name of it an 8.3 name
// (winpath::IsShortName); nullopt when there is none (the volume keeps no short names, the
// path does not exist). A path of 8.3 names is its own short form. POSIX: only the short
// names a test set (posix::SimulateShortName).
std::optional<std::string> ShortPathName(const std::string& path);

// ---------------------------------------------------------------------------------------
// System
// ---------------------------------------------------------------------------------------

std::string ProgramPath();       // the running program's own full path
std::string SystemDirectory();   // C:\windows\system32 under Wine
std::string CurrentDirectory();  // the current folder of the current drive
// CSIDL_PROGRAMS, CSIDL_DESKTOPDIRECTORY, and the all-users CSIDL_COMMON_PROGRAMS and
// CSIDL_COMMON_DESKTOPDIRECTORY (POSIX: C:\ProgramData\Microsoft\Windows\Start Menu\Programs
// and C:\users\Public\Desktop, as under Wine).
enum class SpecialFolder { Programs, Desktop, CommonPrograms, CommonDesktop };
std::optional<std::string> GetSpecialFolder(SpecialFolder folder);
// The processors this process may run on (its affinity mask), at least 1.
unsigned AvailableProcessors();
// The folder for temporary files: GetTempPathW without its trailing backslash; POSIX the
// sandbox's C:\windows\temp (made on first use).
std::string TempDirectory();

// The whole command line as the system gave it, the program's own name first, in UTF-8
// (Windows: GetCommandLineW; POSIX: the process's arguments joined by blanks, each one
// holding a blank, a tab or nothing put in double quotes).
std::string CommandLine();
// The process runs as the system account (LocalSystem, S-1-5-18), as deployment tools
// start programs. POSIX: SETUP_SYSTEM_ACCOUNT=1 in the environment.
bool RunsAsSystemAccount();
// A person can see this process's windows: its window station is the interactive one
// (WSF_VISIBLE). POSIX: true unless SETUP_SYSTEM_ACCOUNT=1 (the system account has none).
bool HasInteractiveDesktop();

// A machine-wide lock, released by the system when the process ends however it ends.
// Windows: the named mutex "Global\<name>" (one abandoned by a dead process counts as
// free); POSIX: flock on the sandbox's file C:\windows\<name>.lock. TryAcquire gives
// nullptr when another process holds it, when this one holds it already, and for a name
// with "\" or "/". The lock is let go when the object is destroyed (on Windows by the thread
// that took it).
class MachineLock {
 public:
  static std::unique_ptr<MachineLock> TryAcquire(const std::string& name);
  virtual ~MachineLock() = default;
};

// The absolute form of a path by the system's full-path rules (GetFullPathName), as text:
// nothing needs to exist. "/" reads as "\"; a relative path is taken from the current
// folder, "\x" from the current drive's root, "C:x" from the current folder when that lies
// on C: and from C:\ otherwise; runs of backslashes collapse; "." and ".." are resolved
// without leaving the root (a drive, or \\server\share); a single dot ending a folder
// name and the dots and blanks ending the path are dropped; a trailing backslash stays. A
// DOS device as the last name ("CON", "nul.txt", see winpath::DosDeviceName) gives its
// device path "\\.\CON". nullopt for an empty path or text that is not valid UTF-8.
std::optional<std::string> FullPathName(const std::string& path);

std::vector<char> DriveLetters();  // the drive letters that exist, upper case, in order
enum class DriveType { Unknown, NoRootDir, Removable, Fixed, Remote, CdRom, RamDisk };
DriveType GetDriveType(const std::string& root);  // root "C:" or "C:\"
std::optional<std::string> GetVolumeLabel(const std::string& root);

// The host folder that stands for drive C: (POSIX; ignored on Windows, where C: is the
// real drive). An empty folder removes drive C:. Without a call and without SETUP_SANDBOX,
// the POSIX backend has no drive C:. More drives for tests: platform/posix/sandbox.h.
void SetSandboxRoot(const std::string& hostFolder);
// Host paths and Windows paths. POSIX: through the drive map (the longest mapped host
// folder wins, "Z:" is "/"). Windows (under Wine): "/tmp/a" <-> "Z:\tmp\a"; other paths
// are returned unchanged. WindowsToHostPath gives "" for a path no drive holds (POSIX).
std::string HostToWindowsPath(const std::string& hostPath);  // "/tmp/a" -> "Z:\tmp\a"
std::string WindowsToHostPath(const std::string& windowsPath);

// ---------------------------------------------------------------------------------------
// Registry and settings files
// ---------------------------------------------------------------------------------------

// A string value under HKEY_LOCAL_MACHINE (key without a leading backslash, e.g.
// "SOFTWARE\Microsoft\Windows\CurrentVersion"); nullopt when the key or value is absent.
std::optional<std::string> RegReadLocalMachine(const std::string& key, const std::string& name);
// Creates the key under HKEY_CLASSES_ROOT (with its parents) and sets its default value.
// As on Windows run by an administrator, such keys land in HKEY_LOCAL_MACHINE under
// "SOFTWARE\Classes". The POSIX registry file's format: platform/posix/registry.cpp.
bool RegWriteClassesRootDefault(const std::string& key, const std::string& value);
// A string value under HKEY_CLASSES_ROOT (name "" for the default value); for checks.
std::optional<std::string> RegReadClassesRoot(const std::string& key, const std::string& name);
// Undoing file types: whether a key exists under HKEY_CLASSES_ROOT; deleting a key that has
// no subkeys; removing a key's default value. The two deletions are true when the key or
// value is gone afterwards, also when it was not there.
bool RegClassesRootKeyExists(const std::string& key);
bool RegDeleteClassesRootKey(const std::string& key);
bool RegDeleteClassesRootDefault(const std::string& key);

// The setup's own string values under HKEY_LOCAL_MACHINE, in the 32-bit view of the
// registry on both builds (KEY_WOW64_32KEY), so a 32-bit and a 64-bit setup see one value.
// Writing creates the key; deleting is true when the value is gone afterwards.
std::optional<std::string> RegReadLocalMachine32(const std::string& key, const std::string& name);
bool RegWriteLocalMachine32(const std::string& key, const std::string& name,
                            const std::string& value);
bool RegDeleteLocalMachine32(const std::string& key, const std::string& name);

// GetPrivateProfileString's rules: section and key names without regard to letter case, a
// value buffer of 2048 bytes (at most 2047 characters), surrounding blanks and one pair of
// quotes removed, a missing file, section or key giving `defaultValue`. *cut tells whether
// the value was longer than the buffer and has been cut (the system says nothing of it).
constexpr size_t kProfileValueLimit = 2047;
std::string ReadProfileString(const std::string& file, const std::string& section,
                              const std::string& key, const std::string& defaultValue,
                              bool* cut = nullptr);
// The same rules over a settings file's bytes: the value of `key`, not yet cut to the
// buffer; nullopt when the section or key is not there.
std::optional<std::string> ProfileValue(std::string_view fileBytes, std::string_view section,
                                        std::string_view key);

// ---------------------------------------------------------------------------------------
// Shell
// ---------------------------------------------------------------------------------------

struct ShellLinkData {
  std::string target;  // full path of the target file
  std::string arguments;
  std::string workingDirectory;
  std::string description;
  std::string iconLocation;
  int iconIndex = 0;
};
// Writes a .lnk file (Windows: the shell's link object; POSIX: the Shell Link binary format).
FsError CreateShellLink(const std::string& linkPath, const ShellLinkData& link);
// Reads a .lnk file with our own reader of the Shell Link binary format (both builds);
// nullopt when the file is missing or is not a shell link we can read.
std::optional<ShellLinkData> ReadShellLink(const std::string& linkPath);

// Starts a program or opens a document through the shell without waiting for it. POSIX
// starts the mapped file when it is an executable file (parameters split at blanks, quotes
// grouping), with `directory` as its working folder; anything else gives false.
bool ShellExecute(const std::string& file, const std::string& parameters,
                  const std::string& directory);

// ---------------------------------------------------------------------------------------
// Code pages and case (portable; code pages are tables of our own, not the system's)
// ---------------------------------------------------------------------------------------

std::string Cp1251ToUtf8(std::string_view ansi);
// Characters that Windows-1251 cannot hold become '?'; *lossless tells whether any did.
std::string Utf8ToCp1251(std::string_view utf8, bool* lossless = nullptr);
std::string Cp866ToUtf8(std::string_view oem);
std::string Cp437ToUtf8(std::string_view oem);
std::u16string Utf8ToUtf16(std::string_view utf8);   // invalid sequences become U+FFFD
std::string Utf16ToUtf8(std::u16string_view utf16);  // unpaired surrogates become U+FFFD
bool IsValidUtf8(std::string_view utf8);
// Member names of archives: the OEM code page (866, whatever the system's, see DESIGN.md).
std::string OemToUtf8(std::string_view oem);

// The system's own ANSI and OEM code pages (Windows: GetACP and GetOEMCP; POSIX: those of
// the product's Russian Windows, 1251 and 866). For display only: conversions above use the
// tables of this layer, never the system's.
struct CodePages {
  unsigned ansi = 0;
  unsigned oem = 0;
};
CodePages SystemCodePages();

std::string AsciiUpper(std::string_view utf8);  // folds a-z only
std::string AnsiUpper(std::string_view utf8);   // folds every letter of Windows-1251
std::string AnsiLower(std::string_view utf8);
// CompareString with NORM_IGNORECASE: <0, 0, >0. Equal exactly when AnsiUpper of both is
// equal; the order is that of the upper-cased characters, with Ё right after Е.
int AnsiCompareText(std::string_view a, std::string_view b);
inline bool AnsiSameText(std::string_view a, std::string_view b) {
  return AnsiCompareText(a, b) == 0;
}

}  // namespace platform
