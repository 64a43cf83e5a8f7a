// File operations of the installation.
#include "engine/fileops.h"

#include "platform/exceptions.h"
#include "platform/platform.h"
#include "platform/winpath.h"

namespace engine {

void ClearReadOnly(const std::string& fileName) {
  // GetAttributes gives nothing when the attributes cannot be read; then, as when the read-only
  // flag is already clear, nothing is written.
  const auto attributes = platform::GetAttributes(fileName);
  if (!attributes || (*attributes & platform::kAttrReadOnly) == 0) return;
  const uint32_t rest = *attributes & ~platform::kAttrReadOnly;
  // Only the read-only flag is dropped and the others are kept; a file whose only attribute was
  // read-only would be left with an empty set, and kAttrNormal is written for that case.
  platform::SetAttributes(fileName, rest == 0 ? platform::kAttrNormal : rest);
}

platform::FsError ForceDelete(const std::string& fileName) {
  // The attribute is cleared first so a read-only file does not refuse the delete; whether
  // clearing worked is not checked, since DeleteFile's result reports the outcome.
  ClearReadOnly(fileName);
  return platform::DeleteFile(fileName);
}

bool IsLinkFreeBelow(const std::string& root, const std::string& path,
                     std::unordered_set<std::string>* linkFree) {
  // A path not strictly below root, including one that merely shares its letters (C:\Apple\x
  // against root C:\App), counts as outside and passes; the prefix is compared without regard to
  // case.
  if (path.size() <= root.size() || path[root.size()] != '\\' ||
      !platform::AnsiSameText(std::string_view(path).substr(0, root.size()), root))
    return true;
  // Each backslash after the one that follows root ends a folder to check: for root C:\App and
  // path C:\App\a\b\f.txt, C:\App\a and C:\App\a\b are looked at, but neither root nor the final
  // name is.
  for (size_t at = path.find('\\', root.size() + 1); at != std::string::npos;
       at = path.find('\\', at + 1)) {
    const std::string folder = path.substr(0, at);
    if (!linkFree) {
      if (platform::IsLink(folder)) return false;
      continue;
    }
    // The key is upper-cased so the same folder spelt in another case hits the cache; only folders
    // proved not to be links are stored.
    std::string key = platform::AnsiUpper(folder);
    if (linkFree->count(key)) continue;
    if (platform::IsLink(folder)) return false;
    linkFree->insert(std::move(key));
  }
  return true;
}

void RemoveTree(const std::string& folder) {
  if (const auto entries = platform::ListDirectory(folder)) {
    for (const platform::DirEntry& entry : *entries) {
      const std::string path = winpath::Join(folder, entry.name);
      const bool isFolder = (entry.attributes & platform::kAttrDirectory) != 0;
      // Reparse points are tested before the directory flag, so a junction is removed as an entry
      // and the recursion never descends through it.
      if (entry.attributes & platform::kAttrReparsePoint) {
        // The link itself; its attributes may be those of what it leads to.
        if (isFolder)
          platform::RemoveDirectory(path);
        else
          platform::DeleteFile(path);
      } else if (isFolder) {
        RemoveTree(path);
      } else {
        ForceDelete(path);
      }
    }
  }
  // Runs even when listing failed or an entry stayed behind; a folder that is not empty simply
  // stays, and the result is ignored.
  platform::RemoveDirectory(folder);
}

std::string ReadWholeFile(const std::string& path) {
  platform::FsError error = platform::FsError::None;
  const auto file = platform::File::Open(path, platform::File::Mode::Read, &error);
  if (!file)
    throw platform::EFOpenError("Cannot open file \"" + path +
                                "\": " + platform::DescribeFsError(error));
  const int64_t size = file->Size();
  std::string bytes(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  if (size < 0 || file->Read(bytes.data(), size) != size)
    throw platform::EInOutError("Cannot read file \"" + path + "\"");
  return bytes;
}

std::optional<std::string> ReadFileBytes(const std::string& path) {
  try {
    return ReadWholeFile(path);
  } catch (const platform::Exception&) {
    return std::nullopt;
  }
}

platform::FsError WriteWholeFile(const std::string& fresh, const std::string& bytes) {
  using platform::FsError;
  FsError error = FsError::None;
  auto file = platform::File::Open(fresh, platform::File::Mode::Create, &error);
  if (!file) return error;
  const auto size = static_cast<int64_t>(bytes.size());
  if (file->Write(bytes.data(), size) != size) {
    error = file->LastError();
    // A short write with no recorded system error still reports FsError::Other, so a failure is
    // never returned as None.
    if (error == FsError::None) error = FsError::Other;
  } else {
    error = file->Flush();
  }
  // The file is closed before the delete below, which would otherwise act on a file still held
  // open.
  file.reset();
  if (error != FsError::None) ForceDelete(fresh);
  return error;
}

}  // namespace engine
