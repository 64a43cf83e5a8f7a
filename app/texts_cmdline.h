// The texts of the command line, in the program's Russian voice: the usage that /? shows
// and the box for a switch the program does not know. Lines end with CR LF, as the boxes
// want them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app {

// What the usage names besides the switches.
struct UsageNames {
  std::string_view program;          // the program's file name as started: "setup.exe"
  std::string_view product;          // the product in the genitive: "задачника ZI did 1O"
  std::string_view followUpProgram;  // the follow-up program's file name; "" when none
};

// The usage: every switch, what the silent modes leave out, and every exit code.
std::string UsageText(const UsageNames& names);

// The box for items of the command line not understood (at least one): names them (the
// first five, each cut to 100 characters), says that nothing was installed and how to see
// the usage.
std::string UnknownSwitchText(const std::vector<std::string>& unknown, std::string_view program);

}  // namespace app
