// The re-flowing of the description and licence files: the hard line breaks inside a
// paragraph go, so the text viewer wraps each paragraph to its width, while empty lines,
// list items ("-", "*") and copyright lines keep lines of their own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace front {

// The lines of a text: CR LF, LF or a lone CR ends a line; a last line without an end
// counts, an end at the very end adds no empty line.
std::vector<std::string> SplitTextLines(std::string_view text);

// Joins the lines of a file into paragraphs. With T a line without its leading and
// trailing blanks and control characters: a line that is empty, or whose T starts with "-"
// or "*" or with "COPYRIGHT" (letters in any case), ends the paragraph before it (an empty
// line also stands as an empty line) and starts the next; any other line starts a paragraph
// as it is, or continues the current one as one blank and T.
std::vector<std::string> ReflowLines(const std::vector<std::string>& lines);

}  // namespace front
