// The wildcard matcher. Its answers are those of two routines that call each other:
//
//   Match(P, S)      walks pattern and name together from their first characters, after
//                    emptying the star-set. A name used up while pattern is left matches
//                    only a single "*" ending the pattern. "<set>" takes one character of
//                    the set, "?" any, others themselves. At a star (with its star-set, if
//                    "<" follows) it asks StarMatch; a match or a mismatch there is the
//                    answer, while "undecided" lets the walk go on behind the star (behind
//                    the character after a star-set), the star having taken one character.
//   StarMatch(Q, T)  Q starts at the star (behind the star-set). It passes over a run of
//                    "*" and "?" (each "?" taking a character of T, except a "?" that ends
//                    the pattern); T used up: mismatch; the pattern used up: match. Then for
//                    each position of T in turn: where Q's next character equals T's, or is
//                    "<", Match(rest of Q, rest of T) is tried and a match ends the search;
//                    after each try, and at each position without one, T's character must
//                    be admitted by the star-set when that is not empty (which the last try
//                    may have changed, Match being the one that sets it) or it is a
//                    mismatch. At T's end: a match if Q is empty, a mismatch if a try was
//                    made, else undecided.
//
// Followed literally, a star tries every later position and each try may do the same, so a
// long name against a few stars takes exponential time. The answers depend only on where
// in the pattern and the name a call starts, so they are computed once for each pair of
// positions, from the end of the name back to its start, which is linear in the name's
// length for a given pattern. Besides its answer, a call of Match leaves a star-set behind
// (the one of its last star, or none): that is part of what is computed, as StarMatch's
// checks after a try depend on it.
//
// Texts are compared as lower-case code points, so a Cyrillic letter is one character, as
// it is in the ANSI code page.
#include "archive/wildmatch.h"

#include <string>
#include <vector>

#include "platform/platform.h"

namespace archive {
namespace {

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

  bool Empty() const { return items.empty(); }
  bool Admits(char32_t c) const {
    bool inside = false;
    for (const Range& r : items) inside = inside || (c >= r.low && c <= r.high);
    return inside != negated;
  }
};

// Parses the set that starts behind "<" at p[i]; on success `close` is the position of its
// ">". A range whose end is below its start adds nothing. Returns false when the set reaches
// the end of the pattern, or (strict) is empty or has a range ending in ">"; `set` then
// holds what was read before.
bool ParseSet(std::u32string_view p, size_t i, bool strict, CharSet& set, size_t& close) {
  set = CharSet();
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

enum class Answer : uint8_t { Undecided, Match, NoMatch };

// Star-sets are numbered; 0 is the empty one, which admits everything.
constexpr int kNoSet = 0;
// Match leaves the star-set it found unchanged (it met no star on its way).
constexpr int kUnchanged = -1;

// One star of the pattern, as StarMatch sees it.
struct Star {
  int set = kNoSet;      // its star-set (what was read of it, when it has no ">")
  bool broken = false;   // a star-set without ">": Match gives a mismatch there
  size_t rest = 0;       // where Q starts: the star itself, or behind its star-set
  size_t next = 0;       // Q's first character behind the run of "*" and "?"
  size_t questions = 0;  // "?" in that run that take a character
};

// A "<set>" that stands for one character.
struct OneOf {
  bool broken = false;
  CharSet set;
  size_t close = 0;
};

struct Result {
  Answer answer = Answer::NoMatch;
  int set = kUnchanged;  // the star-set left behind
};

class Matcher {
 public:
  Matcher(std::u32string pattern, std::u32string name);
  bool Matches();

 private:
  // Match's walk from pattern position pi and name position r (rows r and r + 1 known).
  Result Walk(size_t pi, size_t r) const;
  // Match as a call: the star-set is emptied at the start.
  Result Call(size_t pi) const {
    Result result = walk_[pi];
    if (result.set == kUnchanged) result.set = kNoSet;
    return result;
  }
  // StarMatch's search from name position j onwards (row j), with star-set `set`, once a
  // try has been made (tried) or before (then `set` is the star's own).
  void Search(size_t k, size_t j, std::vector<Result>& row, const std::vector<Result>* after);
  bool Admitted(int set, char32_t c) const { return sets_[set].Empty() || sets_[set].Admits(c); }

  std::u32string p_, s_;
  std::vector<CharSet> sets_;
  std::vector<int> starAt_;  // per pattern position: index into stars_, or -1
  std::vector<Star> stars_;
  std::vector<OneOf> oneOf_;  // per pattern position holding "<"

  // Row r of Match's walk (walk_), and of the next name position (walkAfter_).
  std::vector<Result> walk_, walkAfter_;
  // Per star, the search state at this row: [0] before a try (the star's own set), then
  // [1 + s] after a try with star-set s left behind. searchAfter_ holds row r + 1.
  std::vector<std::vector<Result>> search_, searchAfter_;
  // Per star, [0] of the search for the last `questions` + 1 rows, as StarMatch at row r
  // starts its search `questions` positions later.
  std::vector<std::vector<Result>> untried_;
};

Matcher::Matcher(std::u32string pattern, std::u32string name)
    : p_(std::move(pattern)),
      s_(std::move(name)),
      sets_(1),
      starAt_(p_.size(), -1),
      oneOf_(p_.size()) {
  const size_t m = p_.size();
  for (size_t pi = 0; pi < m; ++pi) {
    if (p_[pi] == U'<') {
      OneOf& one = oneOf_[pi];
      one.broken = !ParseSet(p_, pi + 1, true, one.set, one.close);
    }
    if (p_[pi] != U'*') continue;
    Star star;
    star.rest = pi;
    if (pi + 1 < m && p_[pi + 1] == U'<') {
      CharSet set;
      size_t close = 0;
      star.broken = !ParseSet(p_, pi + 2, false, set, close);
      star.rest = close + 1;
      star.set = int(sets_.size());
      sets_.push_back(std::move(set));
    }
    size_t i = star.rest;
    while (i < m && (p_[i] == U'*' || (p_[i] == U'?' && i != m - 1))) {
      if (p_[i] == U'?') ++star.questions;
      ++i;
    }
    star.next = i;
    starAt_[pi] = int(stars_.size());
    stars_.push_back(star);
  }
  walk_.resize(m + 1);
  walkAfter_.resize(m + 1);
  search_.assign(stars_.size(), std::vector<Result>(sets_.size() + 1));
  searchAfter_ = search_;
  untried_.resize(stars_.size());
  for (size_t k = 0; k < stars_.size(); ++k) untried_[k].resize(stars_[k].questions + 1);
}

Result Matcher::Walk(size_t pi, size_t r) const {
  const size_t m = p_.size(), n = s_.size();
  if (pi >= m) return {r >= n ? Answer::Match : Answer::NoMatch, kUnchanged};
  if (r >= n) return {p_[pi] == U'*' && pi == m - 1 ? Answer::Match : Answer::NoMatch, kUnchanged};
  const char32_t c = s_[r];
  switch (p_[pi]) {
    case U'*': {
      const Star& star = stars_[size_t(starAt_[pi])];
      if (star.broken) return {Answer::NoMatch, star.set};
      Result found;
      if (r + star.questions >= n) {
        found = {Answer::NoMatch, star.set};
      } else if (star.rest < m && star.next >= m) {
        found = {Answer::Match, star.set};
      } else {
        found = untried_[size_t(starAt_[pi])]
                        [(r + star.questions) % untried_[size_t(starAt_[pi])].size()];
      }
      if (found.answer != Answer::Undecided) return found;
      // The star took one character; the walk goes on behind it with the star-set kept.
      Result rest = walkAfter_[star.rest + 1];
      if (rest.set == kUnchanged) rest.set = found.set;
      return rest;
    }
    case U'<': {
      const OneOf& one = oneOf_[pi];
      if (one.broken || !one.set.Admits(c)) return {Answer::NoMatch, kUnchanged};
      return walkAfter_[one.close + 1];
    }
    case U'?':
      return walkAfter_[pi + 1];
    default:
      return p_[pi] == c ? walkAfter_[pi + 1] : Result{Answer::NoMatch, kUnchanged};
  }
}

void Matcher::Search(size_t k, size_t j, std::vector<Result>& row,
                     const std::vector<Result>* after) {
  const Star& star = stars_[k];
  const size_t m = p_.size();
  const size_t states = sets_.size() + 1;
  if (j >= s_.size()) {
    // The end of T: a match when Q is empty, a mismatch after a try, else undecided.
    row[0] = {star.rest >= m ? Answer::Match : Answer::Undecided, star.set};
    for (size_t s = 1; s < states; ++s) row[s] = {Answer::NoMatch, int(s - 1)};
    return;
  }
  const char32_t c = s_[j];
  const bool tried = star.next < m && (p_[star.next] == c || p_[star.next] == U'<');
  Result attempt;
  if (tried) {
    attempt = Call(star.next);
    if (attempt.answer == Answer::Match) {
      for (Result& state : row) state = attempt;
      return;
    }
  }
  for (size_t s = 0; s < states; ++s) {
    // The state on entering position j: untried with the star's own set, or tried with set
    // s - 1; a try here replaces it.
    const int set = tried ? attempt.set : (s == 0 ? star.set : int(s - 1));
    const bool nowTried = tried || s != 0;
    if (!Admitted(set, c)) {
      row[s] = {Answer::NoMatch, set};
    } else {
      row[s] = (*after)[nowTried ? size_t(set) + 1 : 0];
    }
  }
}

bool Matcher::Matches() {
  const size_t m = p_.size(), n = s_.size();
  if (p_ == U"*") return true;
  for (size_t r = n + 1; r-- > 0;) {
    for (size_t pi = m + 1; pi-- > 0;) {
      if (pi < m && starAt_[pi] >= 0) {
        const auto k = size_t(starAt_[pi]);
        Search(k, r, search_[k], r < n ? &searchAfter_[k] : nullptr);
        untried_[k][r % untried_[k].size()] = search_[k][0];
      }
      walk_[pi] = Walk(pi, r);
    }
    std::swap(walk_, walkAfter_);
    std::swap(search_, searchAfter_);
  }
  // walkAfter_ now holds row 0.
  return walkAfter_[0].answer == Answer::Match;
}

}  // namespace

bool IsMatch(std::string_view pattern, std::string_view name) {
  return Matcher(Decode(platform::AnsiLower(pattern)), Decode(platform::AnsiLower(name))).Matches();
}

}  // namespace archive
