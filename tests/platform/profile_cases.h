// Profile-file cases shared by the contract test (our reader on both builds) and the
// Windows oracle test (the system's own GetPrivateProfileStringW on the same files).
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform_test {

struct ProfileCase {
  const char* what;
  std::string text;  // the file's bytes
  const char* section;
  const char* key;
  const char* defaultValue;
  std::string expected;
};

// ASCII files, which every code page reads alike.
inline std::vector<ProfileCase> ProfileCases() {
  const std::string longValue(3000, 'v');
  return {
      {"plain", "[Main]\r\nAutoRun=1\r\n", "Main", "AutoRun", "0", "1"},
      {"names without regard to case", "[main]\r\nautorun=1\r\n", "MAIN", "AUTORUN", "0", "1"},
      {"blanks around name and value", "  [ Main ]  \r\n  AutoRun  =  yes  \r\n", "Main", "AutoRun",
       "", "yes"},
      {"one pair of quotes removed", "[Setup]\r\nParams=\"-q -x\"\r\n", "Setup", "Params", "",
       "-q -x"},
      {"lone quote kept", "[Setup]\r\nParams=\"-q\r\n", "Setup", "Params", "", "\"-q"},
      {"missing key gives the default", "[Main]\r\nOther=1\r\n", "Main", "AutoRun", "dflt", "dflt"},
      {"default loses trailing blanks", "[Main]\r\n", "Main", "AutoRun", "dflt  ", "dflt"},
      {"missing section", "[Links]\r\nAutoRun=1\r\n", "Main", "AutoRun", "0", "0"},
      {"empty value", "[Main]\r\nInstallDir=\r\n", "Main", "InstallDir", "dflt", ""},
      {"first of two keys", "[Main]\r\nA=1\r\nA=2\r\n", "Main", "A", "", "1"},
      {"key of another section", "[Links]\r\nA=1\r\n[Main]\r\nB=2\r\n", "Main", "A", "none",
       "none"},
      {"lines before any section", "A=1\r\n[Main]\r\n", "Main", "A", "none", "none"},
      {"value holds an equals sign", "[Main]\r\nA=b=c\r\n", "Main", "A", "", "b=c"},
      {"LF line ends", "[ExcludeDir]\n1=DELPHI7\n3=VC6\n", "ExcludeDir", "3", "", "VC6"},
      {"no line end at the end", "[ExcludeDir]\n1=DELPHI7", "ExcludeDir", "1", "", "DELPHI7"},
      {"value cut to 2047 characters", "[Main]\r\nA=" + longValue + "\r\n", "Main", "A", "",
       longValue.substr(0, 2047)},
  };
}

// Cyrillic names and values in a Windows-1251 file, the product's settings files' code page.
// The system's own reader decodes such a file with the system's ANSI code page, so it
// agrees only under a Russian Windows. The names are given in the file's own letter case:
// Wine's reader folds only ASCII letters in names, ours folds Cyrillic ones too (the ANSI
// rules; Profile.WindowsCyrillicText).
inline std::vector<ProfileCase> CyrillicProfileCases() {
  const auto cp1251 = [](const char* utf8) { return platform::Utf8ToCp1251(utf8); };
  return {
      {"Cyrillic section, key and value",
       cp1251("[Установка]\r\nКаталог=C:\\Program Files\\Задачник\r\n"), "Установка", "Каталог", "",
       "C:\\Program Files\\Задачник"},
      {"Ё in names and value", cp1251("[Ёлка]\r\nЁж=ёжик\r\n"), "Ёлка", "Ёж", "", "ёжик"},
      {"quoted Cyrillic value", cp1251("[Main]\r\nГруппа=\"Задачник ZI did 1O\"\r\n"), "Main",
       "Группа", "", "Задачник ZI did 1O"},
      {"Cyrillic default", cp1251("[Main]\r\n"), "Main", "Нет", "по умолчанию  ", "по умолчанию"},
  };
}

}  // namespace platform_test
