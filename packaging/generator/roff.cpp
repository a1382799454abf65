/*
 * Turns plain text into pieces that can be put on roff lines. Text of several lines is meant to go
 * through text_lines first, because roff_text guards only the very first character it is given.
 */
#include "roff.h"

namespace dc::generator {

std::string roff_text(std::string_view text)
{
    std::string out;
    // A line such as ".5 mm" becomes "\&.5 mm"; the zero-width \& means the dot no longer opens
    // the line.
    if (!text.empty() && (text.front() == '.' || text.front() == '\'')) {
        out += "\\&";
    }
    for (char c : text) {
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
    }
    return out;
}

std::vector<std::string> text_lines(std::string_view text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // A final newline leaves start at the size and ends the loop, so "a\n\nb\n" gives "a", "" and
    // "b".
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string_view trimmed_text(std::string_view text)
{
    const size_t first = text.find_first_not_of(' ');
    // Without this, substr would throw for a text of blanks only.
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace dc::generator
