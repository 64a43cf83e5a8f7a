// File operations of the installation.
#include "engine/fileops.h"

#include "platform/exceptions.h"
#include "platform/platform.h"
#include "platform/winpath.h"

namespace engine {

namespace {

// `path` followed by `suffix` and, from the second try on, a number: the first such name
// under which nothing exists yet.
std::string UnusedNameBeside(const std::string& path, const std::string& suffix) {
  for (int n = 1;; ++n) {
    const std::string name = path + suffix + (n == 1 ? std::string() : std::to_string(n));
    if (!platform::GetAttributes(name) || n == 1000) return name;
  }
}

}  // namespace

void ClearReadOnly(const std::string& fileName) {
  const auto attributes = platform::GetAttributes(fileName);
  if (!attributes || (*attributes & platform::kAttrReadOnly) == 0) return;
  const uint32_t rest = *attributes & ~platform::kAttrReadOnly;
  platform::SetAttributes(fileName, rest == 0 ? platform::kAttrNormal : rest);
}

bool ForceDelete(const std::string& fileName) {
  ClearReadOnly(fileName);
  return platform::DeleteFile(fileName) == platform::FsError::None;
}

void RemoveTree(const std::string& folder) {
  if (const auto entries = platform::ListDirectory(folder)) {
    for (const platform::DirEntry& entry : *entries) {
      const std::string path = winpath::Join(folder, entry.name);
      const bool isFolder = (entry.attributes & platform::kAttrDirectory) != 0;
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

void ReplaceWholeFile(const std::string& path, const std::string& bytes) {
  using platform::FsError;
  const std::string fresh = UnusedNameBeside(path, ".new");
  FsError error = FsError::None;
  auto file = platform::File::Open(fresh, platform::File::Mode::Create, &error);
  if (!file)
    throw platform::EFCreateError("Cannot create file \"" + fresh +
                                  "\": " + platform::DescribeFsError(error));
  const auto size = static_cast<int64_t>(bytes.size());
  const bool written = file->Write(bytes.data(), size) == size;
  file.reset();
  if (!written) {
    ForceDelete(fresh);
    throw platform::EInOutError("Cannot write file \"" + fresh + "\"");
  }
  // The earlier file steps aside until the new one has its name.
  std::string earlier;
  if (platform::FileExists(path)) {
    earlier = UnusedNameBeside(path, ".old");
    if (platform::MoveFile(path, earlier) != FsError::None) {
      ForceDelete(fresh);
      throw platform::EInOutError("Cannot replace file \"" + path + "\"");
    }
  }
  if (platform::MoveFile(fresh, path) != FsError::None) {
    if (!earlier.empty()) platform::MoveFile(earlier, path);
    ForceDelete(fresh);
    throw platform::EInOutError("Cannot replace file \"" + path + "\"");
  }
  if (!earlier.empty()) ForceDelete(earlier);
}

}  // namespace engine
