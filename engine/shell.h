// The engine's calls into the Windows shell: a file-type association, a shortcut file, and
// starting the follow-up program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

// The longest shortcut file path Windows takes, in UTF-16 units.
inline constexpr size_t kMaxShortcutPath = 259;

// Writes the six default values of one association under HKEY_CLASSES_ROOT: "." + E = E,
// E = the description, E\DefaultIcon = program + "," + icon index, E\Shell = E\Shell\Open =
// "Open", E\Shell\Open\command = the program in quotes and "%1" in quotes. The first
// failure ends it, silently but for the result: false.
bool RegisterFileType(const std::string& extension, const std::string& folder,
                      const std::string& programName, const std::string& description,
                      int32_t iconIndex);
// Writes the shortcut file `linkFile` to `target` with its arguments and working folder;
// true on success.
bool CreateShortcut(const std::string& target, const std::string& arguments,
                    const std::string& workDir, const std::string& linkFile);
// Starts a program (or opens a file) through the shell without waiting for it; true when
// the shell accepted the request.
bool RunProgram(const std::string& fileName, const std::string& parameters,
                const std::string& directory);

}  // namespace engine
