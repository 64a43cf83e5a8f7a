// File operations of the installation, used across the engine and by the install action:
// clearing the read-only attribute, deleting whatever the setup deletes (read-only or not),
// deleting a folder tree without following links, and reading and replacing whole files.
#pragma once

#include <optional>
#include <string>
#include <unordered_set>

#include "platform/platform.h"

namespace engine {

// Clears the read-only attribute of a file that has it; does nothing otherwise, and when
// the attributes cannot be read.
void ClearReadOnly(const std::string& fileName);
// Deletes a file (or a link, as an entry), read-only or not; FsError::None when it is gone.
platform::FsError ForceDelete(const std::string& fileName);
// No symbolic link or junction stands at any folder of `path` below `root` (the folders
// between them; `root` itself and its parents may be links, as an administrator's junction
// may be). A path outside `root` has nothing below it to check. With `linkFree`, the folders
// found free of links (in upper case) are remembered there and not looked at again: a run
// looks at each folder once, however many members share it.
bool IsLinkFreeBelow(const std::string& root, const std::string& path,
                     std::unordered_set<std::string>* linkFree = nullptr);
// Deletes a folder with everything in it, read-only files included; a link inside (a
// junction, a symbolic link) is removed as an entry, never what it leads to. Failures are
// ignored: what cannot be deleted stays, and so do the folders holding it.
void RemoveTree(const std::string& folder);

// The whole file; platform::EFOpenError / EInOutError when it cannot be read.
std::string ReadWholeFile(const std::string& path);
// The same, nullopt when it cannot be read.
std::optional<std::string> ReadFileBytes(const std::string& path);
// Writes `bytes` to `fresh` (a new file beside `path`) and makes them reach the disk; the
// caller then puts it in the place of `path` in one step (platform::MoveFileReplacing), so
// a failed write (a full disk) leaves the earlier file as it was. An error naming `fresh`
// and the system's reason when it cannot (the unfinished copy is deleted).
platform::FsError WriteWholeFile(const std::string& fresh, const std::string& bytes);

}  // namespace engine
