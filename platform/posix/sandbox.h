// What the POSIX backend adds for tests: more drive letters, and the "in use" state that
// POSIX files never have by themselves. Only the native build has these; code above the
// platform never calls them, tests do (the engine's locked-file and spanned-set paths).
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace platform::posix {

// Maps a drive letter to a host folder with a drive type and a volume label (a removable
// drive labelled "BACKUP003" for a spanned set, say). An empty folder removes the letter.
// "C:" is better set through SetSandboxRoot, which also lays out its folders.
void MapDrive(char letter, const std::string& hostFolder, DriveType type = DriveType::Fixed,
              const std::string& label = "");

// Marks a file as held open by another program without any sharing, as Windows reports
// with a sharing violation: opening, deleting, moving, copying to or from it and setting its
// time give FsError::InUse until it is released with inUse = false. Looking at it (exists,
// attributes, listing) still works.
void SimulateInUse(const std::string& path, bool inUse);

// Makes the file system take at most `bytes` more bytes of file writes (File::Write and the
// bytes CopyFile writes), as a disk that fills up would: a write gets what is left and
// reports the shorter count, with File::LastError DiskFull; later writes get nothing, and a
// copy that does not fit fails with DiskFull and leaves nothing. A negative value lifts the
// limit.
void LimitWrites(int64_t bytes);

// Makes GetDiskSpace answer `bytes` free for every path on drive `letter`, as a test's
// small disk; a negative value goes back to the real figure.
void SimulateFreeSpace(char letter, int64_t bytes);

// Gives an existing path a short (8.3) form that ShortPathName answers; "" removes it.
void SimulateShortName(const std::string& path, const std::string& shortPath);

// Marks a file as a loaded program or library: like a file in use it cannot be deleted,
// opened for writing or replaced (FsError::InUse), but it can be renamed on its volume, as
// Windows allows for a loaded DLL; the mark follows the file to its new name.
void SimulateLoaded(const std::string& path, bool loaded);

// The file-system and registry operations that changed something, counted since the
// program started. Every such operation of the POSIX backend counts one; with
// SETUP_KILL_AT=N in the environment the process ends by SIGKILL just before its Nth
// operation, and with SETUP_COUNT_OPERATIONS=FILE it writes its count to FILE at exit.
// One each: File::Open in Create mode, File::Write (of at least one byte),
// File::SetTimeAndAttributes, DeleteFile, CopyFile, MoveFile, MoveFileReplacing,
// CreateDirectory, each level ForceDirectories makes, RemoveDirectory, SetAttributes,
// SetLastWriteTime, every registry write or deletion that changes the registry file,
// CreateShellLink (with the file it writes), DeleteFileAtReboot. A call counts when it makes
// the system call that changes the disk, whatever that answers; one the backend refuses by
// its own checks first (a read-only, held or loaded file, a target that is there, a file it
// found missing) counts nothing. Reads, looks, flushes and the machine lock count nothing.
uint64_t OperationCount();

// Makes ProgramPath answer `windowsPath` (a test's stand-in for the setup program); ""
// goes back to the running program's own path.
void SetProgramPath(const std::string& windowsPath);

// The host path of the sandbox's registry file (C:\windows\registry.reg); its format is
// described in platform/posix/registry.cpp. "" without a drive C:.
std::string RegistryFile();

}  // namespace platform::posix
