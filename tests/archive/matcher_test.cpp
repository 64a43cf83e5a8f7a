// The wildcard matcher: every rule of the pattern language as one row; the same answers as
// the matcher's rules followed literally (the reference below, which takes exponential time)
// for many random patterns and names; and long names against several stars, which the
// literal rules could not answer in minutes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "archive/wildmatch.h"

namespace {

// ---- The reference: Match and StarMatch exactly as the pattern rules state them ----

enum class Answer { Undecided, Match, NoMatch };

struct CharSet {
  struct Range {
    char32_t low, high;
  };
  std::vector<Range> items;
  bool negated = false;

  void Clear() {
    items.clear();
    negated = false;
  }
  bool Empty() const { return items.empty(); }
  bool Contains(char32_t c) const {
    for (const Range& r : items)
      if (c >= r.low && c <= r.high) return true;
    return false;
  }
  bool Admits(char32_t c) const { return Contains(c) != negated; }
};

class Matcher {
 public:
  Answer Match(std::u32string_view p, std::u32string_view s);

 private:
  Answer StarMatch(std::u32string_view q, std::u32string_view t);
  // Parses the set that starts behind "<" at p[i]; on success `close` is the position of its
  // ">". A range whose end is below its start adds nothing. Returns false when the set
  // reaches the end of the pattern, or (strict) is empty or has a range ending in ">".
  static bool ParseSet(std::u32string_view p, size_t i, bool strict, CharSet& set, size_t& close);

  CharSet starSet_;
};

bool Matcher::ParseSet(std::u32string_view p, size_t i, bool strict, CharSet& set, size_t& close) {
  set.Clear();
  if (i < p.size() && (p[i] == U'!' || p[i] == U'^')) {
    set.negated = true;
    ++i;
  }
  size_t start = i;
  while (i < p.size() && p[i] != U'>') {
    if (i + 1 < p.size() && p[i + 1] == U'-') {
      if (i + 2 >= p.size()) return false;
      if (p[i + 2] == U'>') {
        if (strict) return false;
        set.items.push_back({p[i], p[i]});
        set.items.push_back({U'-', U'-'});
        i += 2;
        continue;
      }
      if (p[i] <= p[i + 2]) set.items.push_back({p[i], p[i + 2]});
      i += 3;
    } else {
      set.items.push_back({p[i], p[i]});
      ++i;
    }
  }
  if (i >= p.size()) return false;
  if (strict && i == start) return false;
  close = i;
  return true;
}

Answer Matcher::Match(std::u32string_view p, std::u32string_view s) {
  starSet_.Clear();
  if (p == U"*") return Answer::Match;
  size_t pi = 0, si = 0;
  Answer answer = Answer::Undecided;
  while (answer == Answer::Undecided && pi < p.size()) {
    if (si >= s.size())
      return (p[pi] == U'*' && pi == p.size() - 1) ? Answer::Match : Answer::NoMatch;
    switch (p[pi]) {
      case U'*': {
        if (pi + 1 < p.size() && p[pi + 1] == U'<') {
          size_t close = 0;
          if (!ParseSet(p, pi + 2, false, starSet_, close)) return Answer::NoMatch;
          pi = close + 1;
        } else {
          starSet_.Clear();
        }
        Answer star = StarMatch(p.substr(pi), s.substr(si));
        if (star != Answer::Undecided) answer = star;
        break;
      }
      case U'<': {
        CharSet set;
        size_t close = 0;
        if (!ParseSet(p, pi + 1, true, set, close)) return Answer::NoMatch;
        if (!set.Admits(s[si])) return Answer::NoMatch;
        pi = close;
        break;
      }
      case U'?':
        break;
      default:
        if (p[pi] != s[si]) return Answer::NoMatch;
        break;
    }
    ++pi;
    ++si;
  }
  if (answer != Answer::Undecided) return answer;
  return si >= s.size() ? Answer::Match : Answer::NoMatch;
}

Answer Matcher::StarMatch(std::u32string_view q, std::u32string_view t) {
  size_t i = 0, j = 0;
  while (i < q.size() && (q[i] == U'*' || (q[i] == U'?' && j < t.size() && i != q.size() - 1))) {
    if (q[i] == U'?') ++j;
    ++i;
  }
  if (j >= t.size()) return Answer::NoMatch;
  if (!q.empty() && i >= q.size()) return Answer::Match;
  Answer answer = Answer::Undecided;
  bool called = false;
  do {
    if (i < q.size() && (q[i] == t[j] || q[i] == U'<')) {
      answer = Match(q.substr(i), t.substr(j));
      called = true;
    }
    if (answer != Answer::Match && !starSet_.Empty() && !starSet_.Admits(t[j]))
      return Answer::NoMatch;
    ++j;
  } while (answer != Answer::Match && j < t.size());
  if (i >= q.size() && j >= t.size()) return Answer::Match;
  return called ? answer : Answer::Undecided;
}

std::u32string Widen(const std::string& ascii) {
  return std::u32string(ascii.begin(), ascii.end());
}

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

TEST(IsMatch, SameAnswersAsTheRulesFollowedLiterally) {
  // Small alphabets, so that stars, sets, negations, ranges and their broken forms meet
  // often; names may hold the pattern characters too.
  const std::string patternChars = "ab*?<>!-^";
  const std::string nameChars = "ab-><?*";
  std::mt19937 random(912);
  int matches = 0;
  for (int round = 0; round < 220000; ++round) {
    // Mostly short texts; one round in eleven with names of up to 16 characters.
    const bool longer = round % 11 == 0;
    std::string pattern, name;
    for (int n = int(random() % 9); n > 0; --n)
      pattern += patternChars[random() % patternChars.size()];
    for (int n = int(random() % (longer ? 17 : 9)); n > 0; --n)
      name += nameChars[random() % nameChars.size()];
    Matcher reference;
    const bool expected = reference.Match(Widen(pattern), Widen(name)) == Answer::Match;
    matches += expected;
    ASSERT_EQ(archive::IsMatch(pattern, name), expected) << pattern << " ~ " << name;
  }
  EXPECT_GT(matches, 5000);  // both answers are well represented
}

// A name 4,000 folders deep against three and four stars: answered at once now; the rules
// followed literally tried every split of the name.
TEST(IsMatch, LongNamesAgainstSeveralStars) {
  std::string deep;
  for (int i = 0; i < 4000; ++i) deep += "a\\";
  EXPECT_FALSE(archive::IsMatch("*\\*\\*.txt", deep + "f.bin"));
  EXPECT_FALSE(archive::IsMatch("*\\*\\*\\*.txt", deep + "f.bin"));
  EXPECT_TRUE(archive::IsMatch("*\\*\\*.txt", deep + "f.txt"));
  EXPECT_TRUE(archive::IsMatch("*\\*\\*\\*.txt", deep + "f.txt"));
  EXPECT_TRUE(archive::IsMatch("*<a\\>f.bin", deep + "f.bin"));
}

}  // namespace
