/*
 * Builds JSON as plain text: scalars become literals, and objects and arrays join texts that are
 * already JSON, so nesting means passing one result into the next call.
 */
#include "study/cli/json_text.h"

#include <charconv>
#include <cmath>

#include "study/map_csv.h"

namespace dc::cli {

using dc::study::metric_text;

std::string json_string(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            // Bytes from 0x80 up must pass unchanged to keep UTF-8 whole; the unsigned cast below
            // stops them from counting as control characters where char is signed.
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buffer[8];
            const auto written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int>(c), 16);
            out += "\\u" + std::string(4 - (written.ptr - buffer), '0') + std::string(buffer, written.ptr);
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The shortest text that reads back as the same double, as in the CSV.
std::string json_number(double value) { return std::isfinite(value) ? metric_text(value) : "null"; }

namespace {

// With no parts, both layout texts are still written between the brackets; the default layout
// gives {} or [].
std::string joined(const std::vector<std::string>& parts, const JsonLayout& layout, char open, char close)
{
    std::string text(1, open);
    text += layout.open;
    for (size_t i = 0; i < parts.size(); ++i) {
        text += (i == 0 ? "" : layout.separator) + parts[i];
    }
    return text + layout.close + close;
}

}  // namespace

std::string json_object(const std::vector<std::pair<std::string, std::string>>& members,
                        const JsonLayout& layout)
{
    std::vector<std::string> parts;
    for (const auto& [name, value] : members) {
        // Only the name is quoted and escaped here. Duplicate names are written as given.
        parts.push_back(json_string(name) + ": " + value);
    }
    return joined(parts, layout, '{', '}');
}

std::string json_array(const std::vector<std::string>& items, const JsonLayout& layout)
{
    return joined(items, layout, '[', ']');
}

}  // namespace dc::cli
