#pragma once
// Reading the text of a record file: lines with their numbers, cells, numbers with "." whatever
// the locale.

#include <charconv>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dc::fit {

// The lines of `text` without their line ends (LF or CR LF); a last line without an end counts.
std::vector<std::string_view> split_lines(std::string_view text);

// `text` without blanks and tabs at either end.
std::string_view trimmed(std::string_view text);

// The cells of a line split at `separator`, each trimmed.
std::vector<std::string_view> split_cells(std::string_view line, char separator);

// A finite number written in full ("3.6", "-1.5e-3"); nothing for any other text, "nan" and
// "inf" included.
std::optional<double> parse_number(std::string_view text);

// A value for a message: the text as it was, shortened when long.
std::string quoted(std::string_view text);

}  // namespace dc::fit
