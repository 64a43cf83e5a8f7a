// The registry through the Win32 wide-character API: reads under HKEY_LOCAL_MACHINE and
// HKEY_CLASSES_ROOT, default values written under HKEY_CLASSES_ROOT.
#include <vector>

#include "platform/win32/wide.h"

namespace platform {
namespace {

std::string TrimKey(std::string key) {
  for (char& c : key) {
    if (c == '/') c = '\\';
  }
  while (!key.empty() && key.front() == '\\') key.erase(0, 1);
  while (!key.empty() && key.back() == '\\') key.pop_back();
  return key;
}

std::optional<std::string> ReadString(HKEY root, const std::string& key, const std::string& name) {
  std::wstring wideKey;
  std::wstring wideName;
  if (!win32::ToWide(TrimKey(key), &wideKey) || !win32::ToWide(name, &wideName))
    return std::nullopt;
  HKEY handle = nullptr;
  if (RegOpenKeyExW(root, wideKey.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
    return std::nullopt;
  std::optional<std::string> result;
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(handle, wideName.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ)) {
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    DWORD got = size;
    if (RegQueryValueExW(handle, wideName.c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(buffer.data()), &got) == ERROR_SUCCESS) {
      size_t length = got / sizeof(wchar_t);
      while (length > 0 && buffer[length - 1] == L'\0') --length;  // the stored terminator
      result = win32::FromWide(buffer.data(), length);
    }
  }
  RegCloseKey(handle);
  return result;
}

}  // namespace

std::optional<std::string> RegReadLocalMachine(const std::string& key, const std::string& name) {
  return ReadString(HKEY_LOCAL_MACHINE, key, name);
}

std::optional<std::string> RegReadClassesRoot(const std::string& key, const std::string& name) {
  return ReadString(HKEY_CLASSES_ROOT, key, name);
}

bool RegWriteClassesRootDefault(const std::string& key, const std::string& value) {
  std::wstring wideKey;
  std::wstring wideValue;
  const std::string subkey = TrimKey(key);
  if (subkey.empty() || !win32::ToWide(subkey, &wideKey) || !win32::ToWide(value, &wideValue))
    return false;
  HKEY handle = nullptr;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, wideKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                      &handle, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const DWORD bytes = static_cast<DWORD>((wideValue.size() + 1) * sizeof(wchar_t));
  const bool ok =
      RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(wideValue.c_str()),
                     bytes) == ERROR_SUCCESS;
  RegCloseKey(handle);
  return ok;
}

}  // namespace platform
