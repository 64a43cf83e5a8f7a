// ziptool: the command-line front of the archive reader.
//
//   ziptool list [--sort MODE] [--tsv] ARCHIVE
//   ziptool test [-P PASSWORD] ARCHIVE
//   ziptool extract [-P PASSWORD] [-d DIR] [-o | -n] ARCHIVE [PATTERN...]
//
// Exit status: 0 success, 1 a member failed, 2 the archive could not be read, 3 usage.
#pragma once

#include <string>
#include <vector>

namespace ziptool {

// Runs the program with its arguments (UTF-8, without the program name).
int Run(const std::vector<std::string>& args);

}  // namespace ziptool
