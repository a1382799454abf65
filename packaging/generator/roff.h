#pragma once
// Text as roff reads it, for the generated manual page.

#include <string>
#include <string_view>
#include <vector>

namespace dc::generator {

// `text` safe inside a roff line: backslashes as \e, hyphens as \- (so that options and
// file names copy as typed), and a leading "." or "'" guarded so it is not a request.
std::string roff_text(std::string_view text);

// The lines of `text` ("\n" separated), without a final empty one.
std::vector<std::string> text_lines(std::string_view text);

// `text` without leading and trailing blanks.
std::string_view trimmed_text(std::string_view text);

}  // namespace dc::generator
