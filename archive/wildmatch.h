// The wildcard matcher that selects members by name.
//
// Pattern language, letter case ignored:
//   *        any run of characters, the empty run and folder separators included
//   *<set>   a star whose run may only contain characters of the set (see below); the
//            restriction holds for the characters passed over before the first attempt to
//            match the rest of the pattern
//   ?        any one character
//   <set>    one character of the set: single characters and ranges a-z; "<!set>" and
//            "<^set>" negate it. "<>", a set without its ">" and a range ending in ">" match
//            nothing
//   other    itself
// A pattern that is exactly "*" matches every name, the empty one included.
#pragma once

#include <string_view>

namespace archive {

bool IsMatch(std::string_view pattern, std::string_view name);

}  // namespace archive
