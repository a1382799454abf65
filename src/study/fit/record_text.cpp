/*
 * Cuts text into lines and cells and reads numbers from them. The pieces are views into the
 * caller's text, not copies, so that text must outlive them; quoted alone returns a string of its
 * own.
 */
#include "study/fit/record_text.h"

namespace dc::fit {

std::vector<std::string_view> split_lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    // Blank lines stay in the result, so an index plus one is the line number. A final line end
    // adds no empty line: "a\n" gives one line.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        start = next;
    }
    return lines;
}

std::string_view trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

std::vector<std::string_view> split_cells(std::string_view line, char separator)
{
    std::vector<std::string_view> cells;
    size_t start = 0;
    // Empty cells count: "0,,3.6" gives three cells, and an empty line gives one empty cell.
    for (;;) {
        const size_t end = line.find(separator, start);
        cells.push_back(trimmed(line.substr(start, end == std::string_view::npos ? end : end - start)));
        if (end == std::string_view::npos) {
            return cells;
        }
        start = end + 1;
    }
}

std::optional<double> parse_number(std::string_view text)
{
    // from_chars takes a leading minus but no plus.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Stopping short of the end refuses trailing text, as in "3.6mm".
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::string quoted(std::string_view text)
{
    constexpr size_t Longest = 40;
    if (text.size() > Longest) {
        return "'" + std::string(text.substr(0, Longest)) + "...'";
    }
    return "'" + std::string(text) + "'";
}

}  // namespace dc::fit
