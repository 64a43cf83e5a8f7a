// The wildcard matcher: `Match` walks pattern and name together; `StarMatch` handles a star
// by trying the rest of the pattern at every later position of the name. Both work on
// lower-case copies, character by character (code points, so a Cyrillic letter is one
// character as it is in the ANSI code page). One star-set, shared by the whole match,
// restricts what a star may pass over; every `Match` empties it when it starts.
#include "archive/wildmatch.h"

#include <string>
#include <vector>

#include "platform/platform.h"

namespace archive {
namespace {

enum class Answer { Undecided, Match, NoMatch };

std::u32string Decode(std::string_view utf8) {
  std::u16string utf16 = platform::Utf8ToUtf16(utf8);
  std::u32string out;
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    }
    out.push_back(c);
  }
  return out;
}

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

}  // namespace

bool IsMatch(std::string_view pattern, std::string_view name) {
  Matcher matcher;
  return matcher.Match(Decode(platform::AnsiLower(pattern)), Decode(platform::AnsiLower(name))) ==
         Answer::Match;
}

}  // namespace archive
