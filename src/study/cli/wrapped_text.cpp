/*
 * Breaks help text by taking one source line at a time, measuring its indent and packing its words
 * into a current line, which is written out once the next word would pass the width. Words never
 * move from one source line to another.
 */
#include "study/cli/wrapped_text.h"

#include <algorithm>

namespace dc::cli {

std::string wrapped(const std::string& text, size_t width)
{
    std::string out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(start, end - start);
        // A line of blanks gives npos here, which min turns into the line's size; the word loop is
        // then skipped and the blanks go out unchanged.
        const size_t indent = std::min(line.find_first_not_of(' '), line.size());
        // "  1. text" goes on under "text".
        const size_t number = line.find(". ", indent);
        const bool numbered = number != std::string::npos && number > indent &&
                              line.find_first_not_of("0123456789", indent) == number;
        // For "  1. text" the indent is 2 and ". " is found at 3, so continued lines start with 5
        // blanks, the column of "text".
        const std::string continued(numbered ? number + 2 : indent == 0 ? 0 : indent + 2, ' ');
        std::string current = line.substr(0, indent);
        size_t word = indent;
        while (word < line.size()) {
            size_t word_end = line.find(' ', word);
            if (word_end == std::string::npos) {
                word_end = line.size();
            }
            const std::string piece = line.substr(word, word_end - word);
            const bool first = current.find_first_not_of(' ') == std::string::npos;
            if (!first && current.size() + 1 + piece.size() > width) {
                out += current + "\n";
                current = continued + piece;
            } else {
                current += (first ? "" : " ") + piece;
            }
            word = line.find_first_not_of(' ', word_end);
            if (word == std::string::npos) {
                break;
            }
        }
        out += current;
        if (end == text.size()) {
            break;
        }
        out += "\n";
        start = end + 1;
    }
    return out;
}

}  // namespace dc::cli
