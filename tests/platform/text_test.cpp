// Code pages and letter case: our own tables, so the results are the same on every machine
// whatever its code pages (Wine runs with 1252/437).
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

// Every one of the 256 bytes must decode to valid UTF-8 and encode back unchanged with lossless
// set, so the 1251 table has no gaps and no two bytes share a character.
TEST(CodePage, EveryByteOfWindows1251RoundTripsThroughUtf8) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const std::string byte(1, static_cast<char>(b));
    const std::string utf8 = platform::Cp1251ToUtf8(byte);
    EXPECT_TRUE(platform::IsValidUtf8(utf8));
    bool lossless = false;
    EXPECT_EQ(platform::Utf8ToCp1251(utf8, &lossless), byte);
    EXPECT_TRUE(lossless);
    EXPECT_EQ(platform::Utf16ToUtf8(platform::Utf8ToUtf16(utf8)), utf8);
  }
}

TEST(CodePage, KnownCharacters) {
  struct Case {
    const char* what;
    // Each case names its decoder, so one loop checks the 1251, 866, 437 and OEM tables.
    std::string (*convert)(std::string_view);
    std::string bytes;
    const char* utf8;
  };
  const Case cases[] = {
      {"1251 letters", platform::Cp1251ToUtf8, "\xC0\xDF\xE0\xFF\xA8\xB8", "АЯаяЁё"},
      {"1251 signs", platform::Cp1251ToUtf8, "\x88\xB9\x96\xAB\xBB", "€№–«»"},
      {"866 letters", platform::Cp866ToUtf8, "\x80\x9F\xA0\xAF\xE0\xEF\xF0\xF1", "АЯапряЁё"},
      {"866 frames", platform::Cp866ToUtf8, "\xB3\xC4\xDB", "│─█"},
      {"437 letters", platform::Cp437ToUtf8, "\x81\x84\x8E\xE1", "üäÄß"},
      {"OEM is 866", platform::OemToUtf8, "\x8F\xE0\xA8\xAC\xA5\xE0.txt", "Пример.txt"},
      {"ASCII stays", platform::Cp866ToUtf8, "readme.txt", "readme.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.convert(c.bytes), c.utf8);
  }
}

// lossless starts true and the third call, after two that cleared it, must set it true again, so
// the converter assigns it on every call instead of only clearing it.
TEST(CodePage, CharactersWindows1251LacksBecomeQuestionMarks) {
  bool lossless = true;
  EXPECT_EQ(platform::Utf8ToCp1251("a日b", &lossless), "a?b");
  EXPECT_FALSE(lossless);
  EXPECT_EQ(platform::Utf8ToCp1251("x\xFFy", &lossless), "x?y");
  EXPECT_FALSE(lossless);
  EXPECT_EQ(platform::Utf8ToCp1251("Ёлка", &lossless), "\xA8\xEB\xEA\xE0");
  EXPECT_TRUE(lossless);
}

// An invalid byte becomes one U+FFFD each: the two-byte overlong slash gives two, the encoded
// surrogate three and the sequence beyond U+10FFFF four.
TEST(Utf, InvalidSequencesBecomeReplacementCharacters) {
  struct Case {
    const char* what;
    std::string utf8;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"valid mix", "aЖ€😀", u"aЖ€😀"},
      {"stray continuation byte", "a\x80z", u"a\uFFFDz"},
      {"cut-off sequence at the end", "a\xD0", u"a\uFFFD"},
      {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"invalid lead byte", "\xFF", u"\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(platform::Utf8ToUtf16(c.utf8), c.utf16);
    // IsValidUtf8 must be false exactly when decoding produced a replacement character.
    EXPECT_EQ(platform::IsValidUtf8(c.utf8), c.utf16.find(u'\uFFFD') == std::u16string::npos);
  }
  EXPECT_EQ(platform::Utf16ToUtf8(u"a\xD800z"), "a\xEF\xBF\xBDz");  // unpaired surrogate
  EXPECT_EQ(platform::Utf16ToUtf8(u"\xDC00"), "\xEF\xBF\xBD");
  EXPECT_TRUE(platform::IsValidUtf8("\xEF\xBF\xBD"));  // U+FFFD written out is valid text
}

// AsciiUpper changes only a to z, AnsiUpper every letter 1251 has, and AnsiLower of the upper-case
// form must give the lower case back.
TEST(LetterCase, AsciiAndAnsiUpperCasing) {
  struct Case {
    const char* text;
    const char* ascii;
    const char* ansi;
    const char* lower;
  };
  const Case cases[] = {
      {"readme.txt", "README.TXT", "README.TXT", "readme.txt"},
      {"ёлка", "ёлка", "ЁЛКА", "ёлка"},
      {"Задачник VI dez 1A", "Задачник VI DEZ 1A", "ЗАДАЧНИК VI DEZ 1A", "задачник vi dez 1a"},
      {"ђѓєѕіїјљњћќўџґ", "ђѓєѕіїјљњћќўџґ", "ЂЃЄЅІЇЈЉЊЋЌЎЏҐ", "ђѓєѕіїјљњћќўџґ"},
      {"µ°№ß日", "µ°№ß日", "µ°№ß日", "µ°№ß日"},  // not letters of 1251, or outside it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(platform::AnsiUpper(c.text), c.ansi);
    EXPECT_EQ(platform::AnsiLower(c.ansi), c.lower);
  }
  EXPECT_EQ(platform::AsciiUpper("readme.txt"), "README.TXT");
  EXPECT_EQ(platform::AsciiUpper("ёлка z"), "ёлка Z");
  EXPECT_EQ(platform::AnsiUpper("a\xFFz"), "A\xFFZ");  // invalid bytes kept as they are
}

TEST(LetterCase, CaseInsensitiveComparison) {
  EXPECT_TRUE(platform::AnsiSameText("ZIdid1O\\ReadMe.TXT", "zidid1o\\README.txt"));
  EXPECT_TRUE(platform::AnsiSameText("Ёлка", "ёЛКА"));
  EXPECT_FALSE(platform::AnsiSameText("Елка", "Ёлка"));
  EXPECT_FALSE(platform::AnsiSameText("abc", "abcd"));
  // "abc" sorts before "ABCD": case is ignored, then the shorter string comes first; "Я" before
  // "я1" follows the same rule.
  EXPECT_LT(platform::AnsiCompareText("abc", "ABCD"), 0);
  EXPECT_GT(platform::AnsiCompareText("b", "A"), 0);
  // Ё sorts between Е and Ж, as in the alphabet.
  EXPECT_LT(platform::AnsiCompareText("Е", "ё"), 0);
  EXPECT_LT(platform::AnsiCompareText("ё", "Ж"), 0);
  EXPECT_LT(platform::AnsiCompareText("Я", "я1"), 0);
}

}  // namespace
