// The registry through the Win32 wide-character API: reads under HKEY_LOCAL_MACHINE and
// HKEY_CLASSES_ROOT, default values written and removed under HKEY_CLASSES_ROOT, and the
// setup's own values in the 32-bit view of HKEY_LOCAL_MACHINE.
#include <vector>

#include "platform/win32/wide.h"

namespace platform {
namespace {

// Accepts "/" as a separator and strips separators at both ends, because the Reg* calls take a
// subkey relative to the root. For example "/Software/App/" becomes "Software\App". A key made
// only of separators becomes empty.
std::string TrimKey(std::string key) {
  for (char& c : key) {
    if (c == '/') c = '\\';
  }
  while (!key.empty() && key.front() == '\\') key.erase(0, 1);
  while (!key.empty() && key.back() == '\\') key.pop_back();
  return key;
}

// `view`: 0, or KEY_WOW64_32KEY for the 32-bit view.
std::optional<std::string> ReadString(HKEY root, const std::string& key, const std::string& name,
                                      REGSAM view = 0) {
  std::wstring wideKey;
  std::wstring wideName;
  // If the key or the name is not valid UTF-8, or holds a null, the result is nullopt, the same as
  // a missing value.
  if (!win32::ToWide(TrimKey(key), &wideKey) || !win32::ToWide(name, &wideName))
    return std::nullopt;
  HKEY handle = nullptr;
  if (RegOpenKeyExW(root, wideKey.c_str(), 0, KEY_READ | view, &handle) != ERROR_SUCCESS)
    return std::nullopt;
  std::optional<std::string> result;
  DWORD type = 0;
  DWORD size = 0;
  // The first query passes no buffer and only learns the type and the size in bytes. Only REG_SZ
  // and REG_EXPAND_SZ are read, and an expandable string comes back unexpanded.
  if (RegQueryValueExW(handle, wideName.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ)) {
    // The extra zeroed unit keeps the buffer null-ended even when the stored data has no
    // terminator.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    DWORD got = size;
    // If the value grew between the two queries, this call fails and the result stays nullopt.
    if (RegQueryValueExW(handle, wideName.c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(buffer.data()), &got) == ERROR_SUCCESS) {
      // The length is in UTF-16 units. "abc" stored with its terminator is 8 bytes, so 4 units,
      // trimmed to 3.
      size_t length = got / sizeof(wchar_t);
      while (length > 0 && buffer[length - 1] == L'\0') --length;  // the stored terminator
      result = win32::FromWide(buffer.data(), length);
    }
  }
  RegCloseKey(handle);
  return result;
}

// Creates the key (with its parents) and sets a string value of it ("" the default value).
bool WriteString(HKEY root, const std::string& key, const std::string& name,
                 const std::string& value, REGSAM view = 0) {
  std::wstring wideKey;
  std::wstring wideName;
  std::wstring wideValue;
  const std::string subkey = TrimKey(key);
  // An empty subkey is refused, so nothing is ever written directly on the root key.
  if (subkey.empty() || !win32::ToWide(subkey, &wideKey) || !win32::ToWide(name, &wideName) ||
      !win32::ToWide(value, &wideValue))
    return false;
  HKEY handle = nullptr;
  // Opens the key if it exists, or else creates it and any missing parents.
  if (RegCreateKeyExW(root, wideKey.c_str(), 0, nullptr, 0, KEY_WRITE | view, nullptr, &handle,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  // The size includes the terminating null. "abc" is (3 + 1) * 2 = 8 bytes.
  const DWORD bytes = static_cast<DWORD>((wideValue.size() + 1) * sizeof(wchar_t));
  const bool ok =
      RegSetValueExW(handle, wideName.empty() ? nullptr : wideName.c_str(), 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(wideValue.c_str()), bytes) == ERROR_SUCCESS;
  RegCloseKey(handle);
  return ok;
}

// Removes a value; true when it is not there afterwards (nor its key).
bool DeleteValue(HKEY root, const std::string& key, const std::string& name, REGSAM view = 0) {
  std::wstring wideKey;
  std::wstring wideName;
  const std::string subkey = TrimKey(key);
  if (subkey.empty() || !win32::ToWide(subkey, &wideKey) || !win32::ToWide(name, &wideName))
    return false;
  HKEY handle = nullptr;
  const LONG opened = RegOpenKeyExW(root, wideKey.c_str(), 0, KEY_SET_VALUE | view, &handle);
  // A missing key means the value is absent already, so it counts as success.
  if (opened == ERROR_FILE_NOT_FOUND) return true;
  if (opened != ERROR_SUCCESS) return false;
  const LONG deleted = RegDeleteValueW(handle, wideName.empty() ? nullptr : wideName.c_str());
  RegCloseKey(handle);
  // A value that was already gone also counts as removed.
  return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}

}  // namespace

std::optional<std::string> RegReadLocalMachine(const std::string& key, const std::string& name) {
  return ReadString(HKEY_LOCAL_MACHINE, key, name);
}

std::optional<std::string> RegReadClassesRoot(const std::string& key, const std::string& name) {
  return ReadString(HKEY_CLASSES_ROOT, key, name);
}

// The empty name makes WriteString set the key's default value, creating the key if needed.
bool RegWriteClassesRootDefault(const std::string& key, const std::string& value) {
  return WriteString(HKEY_CLASSES_ROOT, key, "", value);
}

bool RegClassesRootKeyExists(const std::string& key) {
  std::wstring wideKey;
  const std::string subkey = TrimKey(key);
  // Existence means the key opens with KEY_READ. A key that exists but refuses read access reports
  // false.
  if (subkey.empty() || !win32::ToWide(subkey, &wideKey)) return false;
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, wideKey.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
    return false;
  RegCloseKey(handle);
  return true;
}

bool RegDeleteClassesRootKey(const std::string& key) {
  std::wstring wideKey;
  const std::string subkey = TrimKey(key);
  if (subkey.empty() || !win32::ToWide(subkey, &wideKey)) return false;
  // A key with subkeys stays (RegDeleteKey refuses it as well), whatever the system.
  HKEY handle = nullptr;
  const LONG opened = RegOpenKeyExW(HKEY_CLASSES_ROOT, wideKey.c_str(), 0, KEY_READ, &handle);
  // A key that is not there is reported as deleted.
  if (opened == ERROR_FILE_NOT_FOUND) return true;
  if (opened != ERROR_SUCCESS) return false;
  DWORD subkeys = 0;
  const bool counted =
      RegQueryInfoKeyW(handle, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(handle);
  // If the subkeys could not be counted, the key is left in place, the same as when it has
  // subkeys.
  if (!counted || subkeys != 0) return false;
  const LONG deleted = RegDeleteKeyW(HKEY_CLASSES_ROOT, wideKey.c_str());
  // A key that vanished after the count still counts as deleted.
  return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND;
}

bool RegDeleteClassesRootDefault(const std::string& key) {
  return DeleteValue(HKEY_CLASSES_ROOT, key, "");
}

std::optional<std::string> RegReadLocalMachine32(const std::string& key, const std::string& name) {
  // KEY_WOW64_32KEY makes 32-bit and 64-bit processes reach the same 32-bit view of
  // HKEY_LOCAL_MACHINE.
  return ReadString(HKEY_LOCAL_MACHINE, key, name, KEY_WOW64_32KEY);
}

bool RegWriteLocalMachine32(const std::string& key, const std::string& name,
                            const std::string& value) {
  return WriteString(HKEY_LOCAL_MACHINE, key, name, value, KEY_WOW64_32KEY);
}

bool RegDeleteLocalMachine32(const std::string& key, const std::string& name) {
  return DeleteValue(HKEY_LOCAL_MACHINE, key, name, KEY_WOW64_32KEY);
}

}  // namespace platform
