// The wildcard matcher: every rule of the pattern language as one row.
#include <gtest/gtest.h>

#include "archive/wildmatch.h"

namespace {

TEST(IsMatch, PatternRules) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      // A single star matches everything, the empty name included; two stars do not match it.
      {"*", "", true},
      {"*", "anything\\at all", true},
      {"**", "", false},
      {"**", "a", true},
      // A star runs across folder separators.
      {"*.txt", "dir\\a.txt", true},
      {"*.txt", "a.txs", false},
      {"doc\\*", "doc\\readme.txt", true},
      {"a*", "a", true},
      {"a*b", "axxb", true},
      {"a*b", "axxc", false},
      {"*a*", "bab", true},
      // "*?" matches exactly the names of two characters.
      {"*?", "a", false},
      {"*?", "ab", true},
      {"*?", "abc", false},
      {"?", "a", true},
      {"?", "", false},
      {"??", "a", false},
      {"a?c", "abc", true},
      // Character sets, negation and ranges.
      {"<a-c>x", "bx", true},
      {"<a-c>x", "dx", false},
      {"<!a-c>x", "dx", true},
      {"<!a-c>x", "bx", false},
      {"<^a-c>x", "dx", true},
      {"<abc>", "c", true},
      {"<abc>", "d", false},
      {"<c-a>", "b", false},  // a range whose end is below its start adds nothing
      {"<>", "", false},
      {"<>", "a", false},
      {"<>", ">", false},
      {"<a-c", "b", false},  // no ">"
      {"<a->", "a", false},  // a range ending in ">"
      {"x<a-z>y", "xqy", true},
      // Star-sets restrict the characters a star passes over.
      {"*<a-c>", "abcab", true},
      {"*<a-c>", "abd", false},
      {"*<!0-9>", "abc", true},
      {"*<!0-9>", "ab1", false},
      {"*<a-c>.txt", "ab.txt", true},
      {"*<a-c>.txt", "ax.txt", false},
      {"*<a-c", "abc", false},  // a star-set without ">"
      // Letter case is ignored, Cyrillic letters included.
      {"DOC\\*", "doc\\readme.txt", true},
      {"*.TXT", "README.txt", true},
      {"ПРИВЕТ.*", "привет.txt", true},
      {"?.txt", "ж.txt", true},  // one character, not one byte
      // Literal characters.
      {"abc", "abc", true},
      {"abc", "abcd", false},
      {"abcd", "abc", false},
      {"", "", true},
      {"", "a", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.name);
    EXPECT_EQ(archive::IsMatch(c.pattern, c.name), c.match);
  }
}

}  // namespace
