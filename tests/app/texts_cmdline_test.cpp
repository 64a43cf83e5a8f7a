// The command line's texts: the usage names every switch the parser understands and every
// exit code, and every switch it names is one the parser understands; the box for unknown
// switches names them (long and many ones cut so the box still fits) and points to the
// usage; both end their lines as boxes want them.
#include "app/texts_cmdline.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/commandline.h"

namespace app {
namespace {

// The names given to UsageText throughout; the expectations below quote the program name and the
// follow-up program's name, so changing either means changing those strings too.
const UsageNames kNames{
    .program = "setup.exe", .product = "задачника ZI did 1O", .followUpProgram = "VI4Diroz.exe"};

// Concatenates `text` the given number of times; zero or a negative count gives "".
std::string Repeated(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Splits on CR LF only, so a bare LF stays inside a line. Text without a break gives one line, and
// text ending in CR LF gives a final empty line: "a\r\nb" -> {"a", "b"}.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  lines.push_back(text.substr(start));
  return lines;
}

// Every line break is CR LF.
void ExpectBoxLineEnds(const std::string& text) {
  // Each LF must follow a CR and each CR must precede an LF; together these mean every break is
  // exactly CR LF.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "LF without CR at " << i;
    }
    if (text[i] == '\r') {
      EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "CR without LF at " << i;
    }
  }
}

TEST(CommandLineTexts, UsageNamesEverySwitchAndEveryExitCode) {
  const std::string usage = UsageText(kNames);
  ExpectBoxLineEnds(usage);
  const std::vector<std::string> lines = Lines(usage);
  // Items are matched as line prefixes, so the description after " - " can change without breaking
  // the test.
  const auto lineStartingWith = [&](const std::string& start) {
    for (const std::string& line : lines)
      if (line.starts_with(start)) return true;
    return false;
  };
  for (const char* item :
       {"/SILENT - ", "/VERYSILENT - ", "/SUPPRESSMSGBOXES - ", "/DIR=\"каталог\" - ",
        "/ALLUSERS - ", "/LOG - ", "/LOG=\"файл\" - ", "/NORESTART - ", "/? или /HELP - "}) {
    EXPECT_TRUE(lineStartingWith(item)) << item;
  }
  // Each code is searched for as "N - " at a line start, so "1" cannot match the line for "1618".
  for (const char* code : {"0", "1", "2", "3", "4", "5", "1618", "1639"}) {
    EXPECT_TRUE(lineStartingWith(std::string(code) + " - ")) << code;
  }
  EXPECT_TRUE(lineStartingWith("Программа установки задачника ZI did 1O."));
  EXPECT_TRUE(lineStartingWith("Запуск: setup.exe [параметры]"));
  EXPECT_NE(usage.find("\"setup ГГГГ-ММ-ДД ЧЧ-ММ-СС.log\""), std::string::npos)
      << "the default log's name, without the program's extension";
  EXPECT_NE(usage.find("программа VI4Diroz.exe, которая завершает установку, не запускается"),
            std::string::npos);

  // With an empty follow-up program name, the sentence about that program must be left out
  // entirely.
  UsageNames withoutFollowUp = kNames;
  withoutFollowUp.followUpProgram = "";
  EXPECT_EQ(UsageText(withoutFollowUp).find("завершает установку"), std::string::npos);
}

TEST(CommandLineTexts, EverySwitchTheUsageNamesIsUnderstood) {
  int switches = 0;
  for (const std::string& line : Lines(UsageText(kNames))) {
    if (!line.starts_with("/")) continue;
    // The text before " - " may hold several spellings joined by " или ". Each is parsed on its
    // own as a full command line after the program's name.
    const std::string named = line.substr(0, line.find(" - "));
    for (size_t start = 0; start != std::string::npos;) {
      const size_t end = named.find(" или ", start);
      const std::string item = named.substr(start, end - start);
      SCOPED_TRACE(item);
      const CommandLine parsed = ParseCommandLine("setup.exe " + item);
      EXPECT_TRUE(parsed.unknown.empty());
      // An empty unknown list alone would also pass for a line with no switch, so the parse must
      // also differ from a default CommandLine.
      EXPECT_NE(parsed, CommandLine{});
      ++switches;
      // At the last spelling `end` is npos, which ends the loop; otherwise the separator is
      // skipped by its size in UTF-8 bytes.
      start = end == std::string::npos ? end : end + std::string_view(" или ").size();
    }
  }
  EXPECT_EQ(switches, 10);  // /LOG and /LOG="файл" each, /? and /HELP each
}

TEST(CommandLineTexts, UnknownSwitchBoxNamesTheSwitches) {
  // 151 ASCII characters, over the 100-character limit, so the first line must be cut.
  const std::string longItem = "/" + std::string(150, 'x');
  std::string cyrillic = "/";
  cyrillic += Repeated("Ж", 50);  // 50 letters of two bytes each
  cyrillic += Repeated("y", 60);
  // With seven items, five are quoted and the remaining two are only counted.
  const struct {
    std::vector<std::string> unknown;
    const char* firstLine;
  } cases[] = {
      {{"/FOO"}, "Неизвестный параметр командной строки \"/FOO\"."},
      {{"/FOO=a b"}, "Неизвестный параметр командной строки \"/FOO=a b\"."},
      {{""}, "Неизвестный параметр командной строки \"\"."},
      {{"/FOO", "/ТИХО"}, "Неизвестные параметры командной строки: \"/FOO\", \"/ТИХО\"."},
      {{"/a", "/b", "/c", "/d", "/e", "/f", "/g"},
       "Неизвестные параметры командной строки: \"/a\", \"/b\", \"/c\", \"/d\", \"/e\" и ещё 2."},
      {{longItem}, nullptr},
      {{cyrillic}, nullptr},
  };
  for (const auto& c : cases) {
    // front() is valid because every case has at least one item.
    SCOPED_TRACE(c.unknown.front());
    const std::string text = UnknownSwitchText(c.unknown, "setup.exe");
    ExpectBoxLineEnds(text);
    const std::vector<std::string> lines = Lines(text);
    // ASSERT rather than EXPECT, because the checks that follow index lines[3].
    ASSERT_EQ(lines.size(), 4u) << text;
    if (c.firstLine) {
      EXPECT_EQ(lines[0], c.firstLine);
    }
    EXPECT_EQ(lines[1], "Установка не выполнялась.");
    EXPECT_EQ(lines[3], "Список параметров и кодов завершения: setup.exe /?");
  }
  // A long item is cut after 100 characters (not bytes: a letter is never split).
  EXPECT_EQ(Lines(UnknownSwitchText({longItem}, "setup.exe"))[0],
            "Неизвестный параметр командной строки \"" + longItem.substr(0, 100) + "...\".");
  // The cut keeps "/", the 50 two-byte letters and 49 of the ASCII letters: 100 characters but 150
  // bytes, hence substr(0, 1 + 50 * 2 + 49).
  EXPECT_EQ(
      Lines(UnknownSwitchText({cyrillic}, "setup.exe"))[0],
      "Неизвестный параметр командной строки \"" + cyrillic.substr(0, 1 + 50 * 2 + 49) + "...\".");
}

}  // namespace
}  // namespace app
