// Files and folders through the Win32 wide-character API.
#include <algorithm>
#include <vector>

#include "platform/win32/wide.h"
#include "platform/winpath.h"

namespace platform {
namespace {

using win32::LastError;
using win32::ToWidePath;

// 100-nanosecond intervals between 1601-01-01 and 1970-01-01.
constexpr int64_t kFileTimeEpochOffset = 116444736000000000LL;

int64_t ToUnix(const FILETIME& time) {
  const int64_t ticks = (static_cast<int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  const int64_t since1970 = ticks - kFileTimeEpochOffset;
  // Whole seconds, rounded down also before 1970.
  return since1970 >= 0 ? since1970 / 10000000 : -((-since1970 + 9999999) / 10000000);
}

FILETIME ToFileTime(int64_t unixSeconds) {
  const uint64_t ticks = static_cast<uint64_t>(unixSeconds * 10000000LL + kFileTimeEpochOffset);
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(ticks);
  time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return time;
}

DWORD Attributes(const std::string& path) {
  std::wstring wide;
  if (!ToWidePath(path, &wide)) return INVALID_FILE_ATTRIBUTES;
  return GetFileAttributesW(wide.c_str());
}

// Windows refuses to overwrite a read-only file; Wine run by root would let it through (the
// host's permissions do not bind root), so the check is made here as well.
bool IsReadOnlyFile(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
         (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// Two paths that name one file, letter case aside.
bool SamePath(const std::wstring& a, const std::wstring& b) {
  wchar_t fullA[MAX_PATH + 1];
  wchar_t fullB[MAX_PATH + 1];
  const DWORD lengthA = GetFullPathNameW(a.c_str(), MAX_PATH + 1, fullA, nullptr);
  const DWORD lengthB = GetFullPathNameW(b.c_str(), MAX_PATH + 1, fullB, nullptr);
  return lengthA != 0 && lengthA <= MAX_PATH && lengthB != 0 && lengthB <= MAX_PATH &&
         CompareStringOrdinal(fullA, static_cast<int>(lengthA), fullB, static_cast<int>(lengthB),
                              TRUE) == CSTR_EQUAL;
}

class Win32File final : public File {
 public:
  // `movable`: opened by CreateMovable, with the right to move the file (MoveTo).
  Win32File(HANDLE handle, bool movable) : handle_(handle), movable_(movable) {}
  ~Win32File() override { CloseHandle(handle_); }

  int64_t Read(void* buffer, int64_t count) override {
    if (count < 0) return Failed(FsError::Invalid);
    int64_t done = 0;
    while (done < count) {
      const DWORD ask = static_cast<DWORD>(std::min<int64_t>(count - done, 1 << 30));
      DWORD got = 0;
      if (!ReadFile(handle_, static_cast<char*>(buffer) + done, ask, &got, nullptr))
        return Failed(win32::LastError());
      if (got == 0) break;
      done += got;
    }
    return done;
  }

  int64_t Write(const void* buffer, int64_t count) override {
    if (count < 0) return Failed(FsError::Invalid);
    int64_t done = 0;
    while (done < count) {
      const DWORD ask = static_cast<DWORD>(std::min<int64_t>(count - done, 1 << 30));
      DWORD put = 0;
      if (!WriteFile(handle_, static_cast<const char*>(buffer) + done, ask, &put, nullptr)) {
        lastError_ = win32::LastError();
        break;
      }
      if (put == 0) {
        lastError_ = FsError::Other;  // accepted without taking a byte
        break;
      }
      done += put;
    }
    return done;
  }

  int64_t Seek(int64_t offset, int origin) override {
    const DWORD method = origin == 0   ? FILE_BEGIN
                         : origin == 1 ? FILE_CURRENT
                         : origin == 2 ? FILE_END
                                       : 3;
    if (method > FILE_END) return Failed(FsError::Invalid);
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER position;
    if (!SetFilePointerEx(handle_, distance, &position, method)) return Failed(win32::LastError());
    return position.QuadPart;
  }

  int64_t Size() override {
    LARGE_INTEGER size;
    return GetFileSizeEx(handle_, &size) ? size.QuadPart : -1;
  }

  std::optional<int64_t> LastWriteTime() override {
    FILETIME written;
    if (!GetFileTime(handle_, nullptr, nullptr, &written)) return std::nullopt;
    return ToUnix(written);
  }

  FsError SetTimeAndAttributes(std::optional<int64_t> unixSeconds,
                               std::optional<uint32_t> attributes) override {
    if (!unixSeconds && !attributes) return FsError::None;
    // Zero leaves a time, and the attributes, as they are.
    FILE_BASIC_INFO info{};
    if (unixSeconds) {
      const FILETIME time = ToFileTime(*unixSeconds);
      info.LastWriteTime.LowPart = time.dwLowDateTime;
      info.LastWriteTime.HighPart = static_cast<LONG>(time.dwHighDateTime);
    }
    if (attributes) info.FileAttributes = *attributes != 0 ? *attributes : FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(handle_, FileBasicInfo, &info, sizeof info)
               ? FsError::None
               : win32::LastError();
  }

  FsError Flush() override {
    return FlushFileBuffers(handle_) ? FsError::None : win32::LastError();
  }

  FsError MoveTo(const std::string& to) override {
    // Windows refuses a handle without the right to delete; Wine would let it through.
    if (!movable_) return FsError::AccessDenied;
    std::wstring target;
    if (!ToWidePath(to, &target)) return FsError::Invalid;
    // The path limit of the path-based calls holds here too, though the NT name below has none.
    if (target.size() >= MAX_PATH) return FsError::TooLong;
    wchar_t full[MAX_PATH + 1];
    const DWORD length = GetFullPathNameW(target.c_str(), MAX_PATH + 1, full, nullptr);
    if (length == 0 || length > MAX_PATH) return FsError::TooLong;
    // The rename takes the system's own form of the name: "\??\C:\..." (a share:
    // "\??\UNC\server\share\...").
    const bool share = length > 2 && full[0] == L'\\' && full[1] == L'\\';
    const std::wstring name = share ? L"\\??\\UNC" + std::wstring(full + 1, length - 1)
                                    : L"\\??\\" + std::wstring(full, length);
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::copy(name.begin(), name.end(), info->FileName);
    return SetFileInformationByHandle(handle_, FileRenameInfo, info,
                                      static_cast<DWORD>(buffer.size()))
               ? FsError::None
               : win32::LastError();
  }

  FsError LastError() const override { return lastError_; }

 private:
  // Notes why a read, write or seek failed; its result -1.
  int64_t Failed(FsError error) {
    lastError_ = error;
    return -1;
  }

  HANDLE handle_;
  bool movable_;
  FsError lastError_ = FsError::None;
};

}  // namespace

bool FileExists(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<uint32_t> GetAttributes(const std::string& path) {
  const DWORD attributes = Attributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  return attributes;
}

FsError SetAttributes(const std::string& path, uint32_t attributes) {
  std::wstring wide;
  if (!ToWidePath(path, &wide)) return FsError::Invalid;
  return SetFileAttributesW(wide.c_str(), attributes) ? FsError::None : LastError();
}

std::optional<int64_t> GetLastWriteTime(const std::string& path) {
  std::wstring wide;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!ToWidePath(path, &wide) ||
      !GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) {
    return std::nullopt;
  }
  return ToUnix(data.ftLastWriteTime);
}

FsError SetLastWriteTime(const std::string& path, int64_t unixSeconds) {
  std::wstring wide;
  if (!ToWidePath(path, &wide)) return FsError::Invalid;
  // Only the right to write attributes: that works on read-only files as well.
  HANDLE handle = CreateFileW(wide.c_str(), FILE_WRITE_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  const FILETIME time = ToFileTime(unixSeconds);
  const bool ok = SetFileTime(handle, nullptr, nullptr, &time);
  const FsError error = ok ? FsError::None : LastError();
  CloseHandle(handle);
  return error;
}

bool IsLink(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool FileOrLinkExists(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES &&
         ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
          (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0);
}

FsError DeleteFile(const std::string& path) {
  std::wstring wide;
  if (!ToWidePath(path, &wide)) return FsError::Invalid;
  return DeleteFileW(wide.c_str()) ? FsError::None : LastError();
}

FsError CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
  std::wstring source;
  std::wstring target;
  if (!ToWidePath(from, &source) || !ToWidePath(to, &target)) return FsError::Invalid;
  if (!failIfExists && IsReadOnlyFile(GetFileAttributesW(target.c_str())))
    return FsError::AccessDenied;
  return CopyFileW(source.c_str(), target.c_str(), failIfExists) ? FsError::None : LastError();
}

FsError MoveFile(const std::string& from, const std::string& to) {
  std::wstring source;
  std::wstring target;
  if (!ToWidePath(from, &source) || !ToWidePath(to, &target)) return FsError::Invalid;
  return MoveFileW(source.c_str(), target.c_str()) ? FsError::None : LastError();
}

FsError MoveFileReplacing(const std::string& from, const std::string& to) {
  std::wstring source;
  std::wstring target;
  if (!ToWidePath(from, &source) || !ToWidePath(to, &target)) return FsError::Invalid;
  // Windows refuses a folder or a read-only file as the target; Wine would replace a
  // read-only file, so both are refused here as well (the file itself in another spelling
  // is only renamed).
  const DWORD existing = GetFileAttributesW(target.c_str());
  if (existing != INVALID_FILE_ATTRIBUTES && !SamePath(source, target) &&
      ((existing & FILE_ATTRIBUTE_DIRECTORY) || IsReadOnlyFile(existing)))
    return FsError::AccessDenied;
  return MoveFileExW(source.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? FsError::None
             : LastError();
}

FsError FlushFolder(const std::string& folder) {
  // The file systems keep their own log of the entries of a folder: nothing to flush. The
  // folder is looked at, so that a wrong path is told as the POSIX backend tells it.
  std::wstring wide;
  if (!ToWidePath(folder, &wide)) return FsError::Invalid;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FsError::None : FsError::Invalid;
}

FsError CreateDirectory(const std::string& path) {
  std::wstring wide;
  if (!ToWidePath(path, &wide)) return FsError::Invalid;
  return CreateDirectoryW(wide.c_str(), nullptr) ? FsError::None : LastError();
}

FsError ForceDirectories(const std::string& path) {
  const std::string folder = winpath::DropTrailingBackslash(winpath::ToBackslashes(path));
  if (folder.empty()) return FsError::Invalid;
  // Made at once when its parent is there (the usual case: one call); otherwise up to the
  // first folder that exists, then the missing ones down from there: one creation per level
  // and one more call for the one that exists, so the time follows the depth.
  // Something at a level: a folder (made by someone else in between, just as good), or a
  // file in the way.
  const auto madeOrThere = [](const std::string& level, FsError error) {
    if (error == FsError::AlreadyExists && !DirectoryExists(level)) return FsError::AlreadyExists;
    return error == FsError::AlreadyExists ? FsError::None : error;
  };
  std::vector<std::string> missing;
  std::string at = folder;
  for (;;) {
    if (winpath::IsDriveRoot(at)) {
      if (!DirectoryExists(at)) return FsError::PathNotFound;  // a drive that is not there
      break;
    }
    const FsError error = CreateDirectory(at);
    // A missing parent; on a drive that is not there Windows may say "not found" instead.
    if (error != FsError::PathNotFound && error != FsError::NotFound) {
      if (const FsError result = madeOrThere(at, error); result != FsError::None) return result;
      break;
    }
    missing.push_back(at);
    at = winpath::FolderOf(at);
    if (at.empty()) return FsError::PathNotFound;
  }
  for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
    if (const FsError error = madeOrThere(*level, CreateDirectory(*level)); error != FsError::None)
      return error;
  }
  return FsError::None;
}

FsError RemoveDirectory(const std::string& path) {
  std::wstring wide;
  if (!ToWidePath(path, &wide)) return FsError::Invalid;
  return RemoveDirectoryW(wide.c_str()) ? FsError::None : LastError();
}

std::optional<std::vector<DirEntry>> ListDirectory(const std::string& path, FsError* error) {
  const auto fail = [&](FsError e) -> std::optional<std::vector<DirEntry>> {
    if (error) *error = e;
    return std::nullopt;
  };
  std::wstring wide;
  if (!win32::ToWide(
          winpath::Join(winpath::DropTrailingBackslash(winpath::ToBackslashes(path)), "*"),
          &wide)) {
    return fail(FsError::Invalid);
  }
  std::vector<DirEntry> entries;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(wide.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_NO_MORE_FILES) {
      if (error) *error = FsError::None;
      return entries;
    }
    return fail(code == ERROR_DIRECTORY ? FsError::PathNotFound : win32::FromWin32Error(code));
  }
  do {
    const std::string name = win32::FromWide(found.cFileName, wcslen(found.cFileName));
    if (name == "." || name == "..") continue;
    DirEntry entry;
    entry.name = name;
    entry.attributes = found.dwFileAttributes;
    entry.size = (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    entry.lastWriteTime = ToUnix(found.ftLastWriteTime);
    entries.push_back(std::move(entry));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  if (error) *error = FsError::None;
  return entries;
}

std::unique_ptr<File> File::Open(const std::string& path, Mode mode, FsError* error) {
  const auto fail = [&](FsError e) -> std::unique_ptr<File> {
    if (error) *error = e;
    return nullptr;
  };
  std::wstring wide;
  if (!ToWidePath(path, &wide)) return fail(FsError::Invalid);
  DWORD access = GENERIC_READ;
  DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  DWORD disposition = OPEN_EXISTING;
  switch (mode) {
    case Mode::Read:
      break;
    case Mode::ReadDenyWrite:
      share = FILE_SHARE_READ;
      break;
    case Mode::Create:
    case Mode::CreateMovable: {
      access = GENERIC_READ | GENERIC_WRITE;
      // DELETE: the finished file can be moved to its place through this handle (MoveTo).
      if (mode == Mode::CreateMovable) access |= DELETE;
      share = FILE_SHARE_READ;
      // A new file, the usual case, in one call: nothing was in the way.
      HANDLE fresh = CreateFileW(wide.c_str(), access, share, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
      if (fresh != INVALID_HANDLE_VALUE) {
        if (error) *error = FsError::None;
        return std::make_unique<Win32File>(fresh, mode == Mode::CreateMovable);
      }
      disposition = CREATE_ALWAYS;
      // A symbolic link or junction where the file goes is replaced, never written through:
      // deleting it removes the link itself, not what it points to.
      const DWORD attributes = GetFileAttributesW(wide.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        const bool removed = (attributes & FILE_ATTRIBUTE_DIRECTORY)
                                 ? RemoveDirectoryW(wide.c_str())
                                 : DeleteFileW(wide.c_str());
        if (!removed) return fail(win32::LastError());
      } else if (IsReadOnlyFile(attributes)) {
        return fail(FsError::AccessDenied);
      }
      break;
    }
  }
  HANDLE handle = CreateFileW(wide.c_str(), access, share, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return fail(win32::LastError());
  if (error) *error = FsError::None;
  return std::make_unique<Win32File>(handle, mode == Mode::CreateMovable);
}

}  // namespace platform
