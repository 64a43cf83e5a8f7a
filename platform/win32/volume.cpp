// What the Win32 backend tells of volumes: free space and cluster size, and short (8.3)
// names.
#include <vector>

#include "platform/win32/wide.h"
#include "platform/winpath.h"

namespace platform {

std::optional<DiskSpace> GetDiskSpace(const std::string& path) {
  std::wstring wide;
  if (!win32::ToWidePath(path, &wide)) return std::nullopt;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    return std::nullopt;
  ULARGE_INTEGER freeToCaller, total, totalFree;
  if (!GetDiskFreeSpaceExW(wide.c_str(), &freeToCaller, &total, &totalFree)) return std::nullopt;
  // The cluster size is a fact of the volume, asked of its root.
  wchar_t root[MAX_PATH + 1];
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
  if (!GetVolumePathNameW(wide.c_str(), root, MAX_PATH + 1) ||
      !GetDiskFreeSpaceW(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters))
    return std::nullopt;
  DiskSpace space;
  space.freeBytes = freeToCaller.QuadPart;
  space.clusterBytes = sectorsPerCluster * bytesPerSector;
  return space;
}

std::optional<std::string> ShortPathName(const std::string& path) {
  const auto full = FullPathName(path);
  std::wstring wide;
  if (!full || !win32::ToWidePath(*full, &wide)) return std::nullopt;
  const DWORD needed = GetShortPathNameW(wide.c_str(), nullptr, 0);
  if (needed == 0) return std::nullopt;
  std::vector<wchar_t> buffer(needed);
  const DWORD length = GetShortPathNameW(wide.c_str(), buffer.data(), needed);
  if (length == 0 || length >= needed) return std::nullopt;
  const std::string shortPath =
      winpath::DropTrailingBackslash(win32::FromWide(buffer.data(), length));
  // A volume that keeps no short names answers with the long names: only a path whose every
  // name is an 8.3 name is a short form.
  for (std::string at = shortPath; !winpath::IsDriveRoot(at); at = winpath::FolderOf(at)) {
    if (at.empty() || !winpath::IsShortName(winpath::FileNameOf(at))) return std::nullopt;
  }
  return shortPath;
}

}  // namespace platform
