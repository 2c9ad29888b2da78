#pragma once

// Text as the tool shows it to people: names from a file printed so that no byte of them can
// move the cursor or end a line, and the closest of a few known words to a mistyped one.

#include <string>
#include <vector>

namespace zorconvert {

/// The text with every control character written as an escape: "\n", "\t", "\r", and "\xHH"
/// for the others (escape, NUL, DEL, ...). Other bytes, UTF-8 included, are kept as they are;
/// a backslash too, so that a message the file readers escaped already reads the same.
std::string EscapeText(const std::string& text);

/// The word of words closest to typed by edit distance, or "" when none is close enough to be
/// a likely typing slip (at most a third of the typed word's letters, and at least one, apart).
std::string FindClosestWord(const std::string& typed, const std::vector<std::string>& words);

}  // namespace zorconvert
