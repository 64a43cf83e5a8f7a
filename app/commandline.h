// The setup's command line: the switches a deployment tool gives, split into what they say.
// A pure function of the text; start-up turns the result into the settings the settings
// file fills (a switch wins over the file), expands %PROGRAMFILESDIR% in the folder, refuses
// a relative one, and decides what an unknown switch or /? does.
//
// The rules of the text:
// - Blanks and tabs separate items; a double quote starts or ends a quoted stretch, in which
//   blanks belong to the item; the quotes themselves are dropped. Quotes may stand anywhere
//   in an item: /DIR="C:\Program Files\x" and "/DIR=C:\Program Files\x" are the same. A
//   quote left open runs to the end of the line.
// - A backslash is an ordinary character, also before a quote: /DIR="C:\path\" gives the
//   folder C:\path\ with its backslash. (The C runtime would read \" as a quote inside the
//   value and run on into the next switch; Windows paths hold no quotes to escape.)
// - The first item is the program's own name, as Windows passes it, and is skipped.
// - A switch starts with "/" or "-"; its name is matched without regard to letter case; a
//   value follows the first "=" of the item.
// - Not understood (listed in `unknown`): an item that is not a switch, an unknown name, a
//   value on a switch that takes none (/SILENT=1), /DIR without a value or with an empty
//   one (/DIR, /DIR=, /DIR=""). /LOG= and /LOG="" are /LOG (the default file).
// - A switch given twice: the later value wins.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct CommandLine {
  bool silent = false;               // /SILENT: AutoRun=1, main and environment windows never
                                     // shown, the progress window shown
  bool verySilent = false;           // /VERYSILENT: as /SILENT, the progress window not shown
  bool suppressMsgBoxes = false;     // /SUPPRESSMSGBOXES: boxes answered by the box policy
  std::optional<std::string> dir;    // /DIR="folder", as given (never empty)
  bool allUsers = false;             // /ALLUSERS: the common Programs and desktop folders
  std::optional<std::string> log;    // /LOG -> "" (the default file); /LOG="file" -> file
  bool noRestart = false;            // /NORESTART: accepted, changes nothing
  bool help = false;                 // /? or /HELP
  std::vector<std::string> unknown;  // items not understood, as written less their quotes

  bool operator==(const CommandLine&) const = default;
};

// Splits the whole command line (UTF-8, the program's own name first, as
// platform::CommandLine() gives it) into the switches.
CommandLine ParseCommandLine(std::string_view commandLine);

}  // namespace app
