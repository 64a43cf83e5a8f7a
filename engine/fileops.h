// File operations of the installation, used across the engine and by the install action:
// clearing the read-only attribute, deleting whatever the setup deletes (read-only or not),
// deleting a folder tree without following links, and reading and replacing whole files.
#pragma once

#include <string>

namespace engine {

// Clears the read-only attribute of a file that has it; does nothing otherwise, and when
// the attributes cannot be read.
void ClearReadOnly(const std::string& fileName);
// Deletes a file, read-only or not; true when it is gone.
bool ForceDelete(const std::string& fileName);
// Deletes a folder with everything in it, read-only files included; a link inside (a
// junction, a symbolic link) is removed as an entry, never what it leads to. Failures are
// ignored: what cannot be deleted stays, and so do the folders holding it.
void RemoveTree(const std::string& folder);

// The whole file; platform::EFOpenError / EInOutError when it cannot be read.
std::string ReadWholeFile(const std::string& path);
// Writes `bytes` to a new file beside `path` and puts it in the place of `path` only once
// it is complete, so a failed write (a full disk) leaves the earlier file as it was.
// platform::EFCreateError / EInOutError when it cannot.
void ReplaceWholeFile(const std::string& path, const std::string& bytes);

}  // namespace engine
