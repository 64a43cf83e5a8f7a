// The command line's items and switches; the rules are in commandline.h.
#include "app/commandline.h"

#include "platform/platform.h"

namespace app {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The items of the line, each with its quotes removed.
std::vector<std::string> SplitItems(std::string_view line) {
  std::vector<std::string> items;
  size_t at = 0;
  for (;;) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    // Blanks are skipped before this test, so trailing blanks add no item, while an item made only
    // of quotes, such as "", still adds an empty string.
    if (at == line.size()) return items;
    std::string item;
    bool quoted = false;
    // A quote toggles quoted and is dropped, so the item goes on through blanks until a blank
    // falls outside quotes: a"b c"d gives the single item ab cd.
    for (; at < line.size() && (quoted || !IsBlank(line[at])); ++at) {
      if (line[at] == '"') {
        quoted = !quoted;
      } else {
        item += line[at];
      }
    }
    items.push_back(std::move(item));
  }
}

// Applies one item to the result; false when it is not understood.
bool ApplySwitch(std::string_view item, CommandLine& result) {
  if (item.empty() || (item.front() != '/' && item.front() != '-')) return false;
  item.remove_prefix(1);
  // The first "=" splits the name from the value, so /LOG=a=b gives LOG and a=b; without an "=",
  // substr(0, npos) makes the whole rest of the item the name.
  const size_t equals = item.find('=');
  const std::string name = platform::AsciiUpper(item.substr(0, equals));
  const bool hasValue = equals != std::string_view::npos;
  const std::string_view value = hasValue ? item.substr(equals + 1) : std::string_view();

  const struct {
    const char* name;
    bool CommandLine::*flag;
  } flags[] = {
      {"SILENT", &CommandLine::silent},
      {"VERYSILENT", &CommandLine::verySilent},
      {"SUPPRESSMSGBOXES", &CommandLine::suppressMsgBoxes},
      {"ALLUSERS", &CommandLine::allUsers},
      {"NORESTART", &CommandLine::noRestart},
      {"HELP", &CommandLine::help},
      {"?", &CommandLine::help},
  };
  for (const auto& f : flags) {
    if (name != f.name) continue;
    // Even /SILENT= counts as having a value, so it is refused.
    if (hasValue) return false;
    result.*f.flag = true;
    return true;
  }
  if (name == "DIR") {
    if (value.empty()) return false;
    result.dir = std::string(value);
    return true;
  }
  if (name == "LOG") {
    // /LOG alone stores an empty string, the same as /LOG=.
    result.log = std::string(value);
    return true;
  }
  return false;
}

}  // namespace

CommandLine ParseCommandLine(std::string_view commandLine) {
  CommandLine result;
  const std::vector<std::string> items = SplitItems(commandLine);
  // Index 0 is the program's name; an empty line gives no items and a default result.
  for (size_t i = 1; i < items.size(); ++i) {
    if (!ApplySwitch(items[i], result)) result.unknown.push_back(items[i]);
  }
  return result;
}

}  // namespace app
