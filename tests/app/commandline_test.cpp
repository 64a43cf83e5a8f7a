// The command line's parser as one table: quoting (values with blanks, quotes around the
// whole item, a value ending in a backslash, a quote left open), letter case and both
// prefixes, the program's own name with blanks, and what is not understood (unknown names,
// values where none belong, a folder switch without a folder), which must never be taken
// for an understood switch.
#include "app/commandline.h"

#include <gtest/gtest.h>

#include <string>

namespace app {
namespace {

// What the parser gave, in the table's words: the switches understood in a fixed order,
// values in brackets.
std::string Describe(const CommandLine& c) {
  std::string out;
  const auto add = [&out](const std::string& word) { out += (out.empty() ? "" : " ") + word; };
  if (c.silent) add("silent");
  if (c.verySilent) add("verySilent");
  if (c.suppressMsgBoxes) add("suppressMsgBoxes");
  if (c.dir) add("dir=[" + *c.dir + "]");
  if (c.allUsers) add("allUsers");
  if (c.log) add("log=[" + *c.log + "]");
  if (c.noRestart) add("noRestart");
  if (c.help) add("help");
  for (const std::string& u : c.unknown) add("unknown=[" + u + "]");
  return out;
}

TEST(CommandLine, Table) {
  const struct {
    const char* line;
    const char* expected;  // as Describe writes it
  } cases[] = {
      // Nothing but the program's name, however it is written.
      {"", ""},
      {"setup.exe", ""},
      {"  setup.exe   ", ""},
      {R"("C:\Program Files\Lumeda setup\setup.exe")", ""},
      {R"("C:\Program Files\Lumeda setup\setup.exe" /SILENT)", "silent"},
      {R"(C:\x\"set up".exe /SILENT)", "silent"},
      // Every switch, letter case and both prefixes.
      {"setup.exe /SILENT", "silent"},
      {"setup.exe /silent", "silent"},
      {"setup.exe -Silent", "silent"},
      {"setup.exe /VERYSILENT /SUPPRESSMSGBOXES /NORESTART",
       "verySilent suppressMsgBoxes noRestart"},
      {"setup.exe -verysilent -suppressmsgboxes -norestart",
       "verySilent suppressMsgBoxes noRestart"},
      {"setup.exe /AllUsers", "allUsers"},
      {"setup.exe /?", "help"},
      {"setup.exe -?", "help"},
      {"setup.exe /HELP", "help"},
      {"setup.exe -help", "help"},
      {"setup.exe /LOG", "log=[]"},
      {"setup.exe /log=", "log=[]"},
      {R"(setup.exe /LOG="")", "log=[]"},
      {R"(setup.exe /LOG=C:\logs\lm4.log)", R"(log=[C:\logs\lm4.log])"},
      {R"(setup.exe /DIR=C:\LM4)", R"(dir=[C:\LM4])"},
      {R"(setup.exe -dir=C:\LM4)", R"(dir=[C:\LM4])"},
      // Separators: blanks and tabs, any number of them.
      {"setup.exe\t/SILENT\t\t/ALLUSERS  ", "silent allUsers"},
      // Quoting.
      {R"(setup.exe /DIR="C:\Program Files\LM4")", R"(dir=[C:\Program Files\LM4])"},
      {R"(setup.exe "/DIR=C:\Program Files\LM4")", R"(dir=[C:\Program Files\LM4])"},
      {R"(setup.exe /DIR=C:\"Program Files"\LM4)", R"(dir=[C:\Program Files\LM4])"},
      {R"(setup.exe /DIR="C:\path\")", R"(dir=[C:\path\])"},
      {R"(setup.exe /DIR="C:\path\" /SILENT)", R"(silent dir=[C:\path\])"},
      {R"(setup.exe /DIR="C:\path\\" /SILENT)", R"(silent dir=[C:\path\\])"},
      {R"(setup.exe /LOG="C:\Documents and Settings\log file.log" /VERYSILENT)",
       R"(verySilent log=[C:\Documents and Settings\log file.log])"},
      {R"(setup.exe /DIR="C:\Program Files\LM4)", R"(dir=[C:\Program Files\LM4])"},
      {R"(setup.exe /DIR="%PROGRAMFILESDIR%\LM4")", R"(dir=[%PROGRAMFILESDIR%\LM4])"},
      {R"(setup.exe /DIR="C:\Задачник LM4")", R"(dir=[C:\Задачник LM4])"},
      {R"(setup.exe /DIR=C:\a=b)", R"(dir=[C:\a=b])"},
      {R"(setup.exe /LOG=C:/logs/lm4.log)", "log=[C:/logs/lm4.log]"},
      // A switch given twice: the later value.
      {R"(setup.exe /DIR=C:\a /DIR=C:\b)", R"(dir=[C:\b])"},
      {R"(setup.exe /LOG=C:\a.log /LOG)", "log=[]"},
      // Not understood, as written less its quotes.
      {"setup.exe /FOO", "unknown=[/FOO]"},
      {"setup.exe /SILENTLY", "unknown=[/SILENTLY]"},
      {"setup.exe /SILENT=1", "unknown=[/SILENT=1]"},
      {"setup.exe /?=1 /HELP=", "unknown=[/?=1] unknown=[/HELP=]"},
      {"setup.exe /DIR", "unknown=[/DIR]"},
      {"setup.exe /DIR=", "unknown=[/DIR=]"},
      {R"(setup.exe /DIR="")", "unknown=[/DIR=]"},
      {R"(setup.exe /DIR:C:\LM4)", R"(unknown=[/DIR:C:\LM4])"},
      {"setup.exe --SILENT", "unknown=[--SILENT]"},
      {"setup.exe / -", "unknown=[/] unknown=[-]"},
      {"setup.exe SILENT", "unknown=[SILENT]"},
      {R"(setup.exe "")", "unknown=[]"},
      {R"(setup.exe "/FOO=a b" /SILENT \SILENT)", R"(silent unknown=[/FOO=a b] unknown=[\SILENT])"},
      {"setup.exe /ТИХО", "unknown=[/ТИХО]"},
      // Everything at once, as a deployment tool writes it.
      {R"("C:\Deploy\LM4 1.0\setup.exe" /VERYSILENT /SUPPRESSMSGBOXES /NORESTART /ALLUSERS )"
       R"(/DIR="C:\Program Files\LM4\" /LOG="C:\Windows\Temp\lm4 install.log")",
       R"(verySilent suppressMsgBoxes dir=[C:\Program Files\LM4\] allUsers )"
       R"(log=[C:\Windows\Temp\lm4 install.log] noRestart)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Describe(ParseCommandLine(c.line)), c.expected);
  }
}

}  // namespace
}  // namespace app
