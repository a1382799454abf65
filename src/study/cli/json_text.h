#pragma once
// The one writer of the study's JSON: values, and objects and arrays laid out as the caller
// asks (on one line, or one member a line), so that every output keeps its own layout.

#include <string>
#include <utility>
#include <vector>

namespace dc::cli {

// A JSON string literal of `text`, and a JSON number (null where it is not finite).
std::string json_string(const std::string& text);
std::string json_number(double value);

// Where the blanks and line ends go: after the opening bracket, between members, before the
// closing one. The default puts everything on one line: {"a": 1, "b": 2}.
struct JsonLayout {
    std::string open;
    std::string separator = ", ";
    std::string close;
};
inline const JsonLayout Json_One_Line{};

// `members` are (name, JSON text of the value).
std::string json_object(const std::vector<std::pair<std::string, std::string>>& members,
                        const JsonLayout& layout = Json_One_Line);
// `items` are JSON texts.
std::string json_array(const std::vector<std::string>& items, const JsonLayout& layout = Json_One_Line);

}  // namespace dc::cli
