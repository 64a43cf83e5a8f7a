// Windows path helpers, written once and used by every layer above the platform.
//
// Paths are UTF-8 Windows paths: drive letter, backslashes, no trailing backslash on
// folders, so a drive root is "C:". The helpers are pure text operations; they never touch
// the file system.
#pragma once

#include <string>
#include <string_view>

namespace winpath {

// "C:" + "a" -> "C:\a"; "C:\x" + "a\b" -> "C:\x\a\b"; an empty side gives the other side.
std::string Join(std::string_view folder, std::string_view name);
// The folder part without the trailing backslash: "C:\x\a.txt" -> "C:\x", "C:\a" -> "C:",
// "a.txt" -> "".
std::string FolderOf(std::string_view path);
// The last component: "C:\x\a.txt" -> "a.txt".
std::string FileNameOf(std::string_view path);
// The extension with its dot, of the last component only: "a.tar.gz" -> ".gz", "a" -> "".
std::string ExtensionOf(std::string_view path);
// Replaces (or appends) the extension: ("C:\x\setup.exe", ".dat") -> "C:\x\setup.dat".
std::string ChangeExtension(std::string_view path, std::string_view extension);
// Drops one trailing backslash: "C:\" -> "C:", "C:\x\" -> "C:\x", "C:\x" unchanged.
std::string DropTrailingBackslash(std::string_view path);
// "C:", "c:\" -> true.
bool IsDriveRoot(std::string_view path);
// "C:\x" -> true (starts with a drive letter and a colon), "\\server\x" -> true, "x" -> false.
bool IsAbsolute(std::string_view path);
// A path that names the same place whatever the current drive and folder: a drive letter,
// a colon and a separator ("C:\x", "C:\"), or a UNC path ("\\server\share"). "C:x" and
// "C:" (relative to drive C's current folder) and "\x" (to the current drive) are not.
bool IsFullyQualified(std::string_view path);
// Replaces every "/" by "\".
std::string ToBackslashes(std::string_view path);
// The DOS device a file name stands for, as written ("CON", "nul" of "nul.txt", "COM1" of
// "COM1 :"), or "" for an ordinary name. Windows' rule: the name up to its first "." or
// ":", without trailing blanks, is AUX, CON, NUL, PRN, COM1..COM9 or LPT1..LPT9 in any case.
std::string DosDeviceName(std::string_view name);

// A name that is its own short (8.3) form: one to eight characters, optionally a dot and one
// to three more, all printable ASCII other than blanks and " * + , . / : ; < = > ? [ \ ] |.
// Letter case does not matter ("readme.txt" is one). Windows gives such a name no other
// short form.
bool IsShortName(std::string_view name);

// The longest paths the Windows build can create, in UTF-16 units (it passes paths to the
// system without the "\\?\" prefix): MAX_PATH (260) less the terminating null for a file,
// and less 12 more for a folder, which must leave room for an 8.3 name inside it.
constexpr size_t kMaxFilePath = 259;
constexpr size_t kMaxFolderPath = 247;
// The length of a UTF-8 path in UTF-16 units, as the system counts it.
size_t Utf16Length(std::string_view path);

}  // namespace winpath
