// UTF-8 to UTF-16 at the Win32 boundary (our own converters, never the system's code pages)
// and the mapping of Win32 error codes.
#include "platform/win32/wide.h"

#include "platform/winpath.h"

namespace platform::win32 {

bool ToWide(const std::string& utf8, std::wstring* wide) {
  // Validating first makes malformed bytes fail here instead of being converted.
  if (!IsValidUtf8(utf8)) return false;
  const std::u16string units = Utf8ToUtf16(utf8);
  // wchar_t and char16_t are both 16 bits on Windows, so the units copy over one for one.
  wide->assign(units.begin(), units.end());
  // An embedded null would end the string early for the API ("a\0b" would name "a"), so such text
  // is refused.
  return wide->find(L'\0') == std::wstring::npos;
}

std::string FromWide(const wchar_t* wide, size_t length) {
  // Takes an explicit length in units, so the input needs no terminator.
  return Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(wide), length));
}

bool ToWidePath(const std::string& path, std::wstring* wide) {
  std::string p = winpath::ToBackslashes(path);
  // Only a path of exactly two characters is completed. "D:" becomes "D:\", while "D:x" is left
  // alone.
  if (p.size() == 2 && p[1] == ':') p += '\\';
  return !p.empty() && ToWide(p, wide);
}

FsError FromWin32Error(DWORD error) {
  // Several system codes fold into one category. For example, a drive with no disk
  // (ERROR_NOT_READY) counts as PathNotFound. Codes not listed become Other.
  switch (error) {
    case ERROR_SUCCESS:
      return FsError::None;
    case ERROR_FILE_NOT_FOUND:
      return FsError::NotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_NOT_READY:
      return FsError::PathNotFound;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return FsError::AlreadyExists;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
      return FsError::InUse;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return FsError::AccessDenied;
    case ERROR_DIR_NOT_EMPTY:
      return FsError::NotEmpty;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return FsError::DiskFull;
    case ERROR_FILENAME_EXCED_RANGE:
      return FsError::TooLong;
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
    case ERROR_BAD_PATHNAME:
    case ERROR_NO_UNICODE_TRANSLATION:
      return FsError::Invalid;
    default:
      return FsError::Other;
  }
}

}  // namespace platform::win32
