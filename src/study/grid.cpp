/*
 * Turns axis and shard texts into checked values, and maps a point's index to its field values and
 * back. The parsers return either the finished value or a message that quotes the given text, so a
 * caller never gets a half-filled axis. The index arithmetic treats the axes as digits of a
 * mixed-radix number, first axis fastest; point_values and index_of must keep the same order to
 * remain inverses.
 */
#include "study/grid.h"

#include <charconv>
#include <cmath>

#include "study/field_values.h"

namespace dc::study {

using dc::model::FieldInfo;
using dc::model::find_field;

namespace {

constexpr const char* Axis_Form = "FIELD=start:stop:count, e.g. P_Factor=0:200:41";

// The whole text must be digits: from_chars takes no sign or leading blank for an unsigned type,
// the pointer test refuses trailing characters such as "41x", and a number too large for size_t
// comes back as an error.
bool parse_count(std::string_view text, size_t& count)
{
    const auto result = std::from_chars(text.data(), text.data() + text.size(), count);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && !text.empty();
}

// Kept to 12 significant digits: removes the last-bit noise of start + i * step.
double tidy(double value)
{
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 12);
    double tidied = 0;
    std::from_chars(buffer, written.ptr, tidied);
    // Negative zero compares equal to 0, so this also turns -0.0 into plain 0.0.
    return tidied == 0 ? 0.0 : tidied;
}

}  // namespace

std::variant<Axis, std::string> parse_axis(std::string_view text)
{
    const std::string quoted = "'" + std::string(text) + "'";
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos) {
        return quoted + " is not of the form " + Axis_Form;
    }
    const std::string_view name = text.substr(0, equals);
    const FieldInfo* info = find_field(name);
    if (info == nullptr) {
        return quoted + ": unknown field '" + std::string(name) +
               "' (the names of the settings file, e.g. P_Factor)";
    }
    const std::string_view rest = text.substr(equals + 1);
    const size_t colon1 = rest.find(':');
    // With no first colon, colon2 becomes npos as well, so the next test covers zero, one and more
    // than two colons together.
    const size_t colon2 = colon1 == std::string_view::npos ? colon1 : rest.find(':', colon1 + 1);
    if (colon2 == std::string_view::npos || rest.find(':', colon2 + 1) != std::string_view::npos) {
        return quoted + " is not of the form " + Axis_Form;
    }
    const auto start = parse_field_value(info->field, rest.substr(0, colon1));
    if (const auto* error = std::get_if<std::string>(&start)) {
        return quoted + ": start " + *error;
    }
    const auto stop = parse_field_value(info->field, rest.substr(colon1 + 1, colon2 - colon1 - 1));
    if (const auto* error = std::get_if<std::string>(&stop)) {
        return quoted + ": stop " + *error;
    }
    size_t count = 0;
    // At least 2, because the spacing below divides by count - 1; the upper bound is checked
    // before memory is reserved for the values.
    if (!parse_count(rest.substr(colon2 + 1), count) || count < 2 || count > Max_Grid_Points) {
        return quoted + ": count must be a whole number from 2 to " + std::to_string(Max_Grid_Points) + " (" +
               Axis_Form + ")";
    }
    const double first = std::get<double>(start);
    const double last = std::get<double>(stop);
    // A stop below the start is accepted and gives a descending axis.
    if (first == last) {
        return quoted + ": start and stop must differ";
    }

    Axis axis{info->field, std::string(text), {}};
    const FieldRange range = field_range(info->field);
    axis.values.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / static_cast<double>(count - 1);
        // The last point takes the parsed stop itself, so rounding cannot move it. For 0:200:41, i
        // = 1 gives t = 0.025 and the value 5.
        double v = i + 1 == count ? last : tidy(first + (last - first) * t);
        if (range.integral) {
            v = std::round(v);
        }
        // The values run in one direction, so comparing with the previous one finds every repeat.
        // A whole-number field over 0:2:5 rounds 0, 0.5, 1 to 0, 1, 1 and is refused at the third
        // point.
        if (!axis.values.empty() && v == axis.values.back()) {
            return quoted + ": " + std::to_string(count) +
                   " points repeat values of a whole-number field; use " + "fewer points or a wider range";
        }
        axis.values.push_back(v);
    }
    return axis;
}

size_t Grid::point_count() const
{
    size_t count = 1;
    for (const Axis& axis : axes) {
        count *= axis.values.size();
    }
    return count;
}

std::vector<double> Grid::point_values(size_t index) const
{
    std::vector<double> values;
    // Each axis takes the remainder and passes the quotient on. With axes of 3 and 2 values, index
    // 4 gives position 1 on the first and 4 / 3 = 1 on the second.
    for (const Axis& axis : axes) {
        values.push_back(axis.values[index % axis.values.size()]);
        index /= axis.values.size();
    }
    return values;
}

std::optional<size_t> Grid::index_of(const std::vector<double>& values) const
{
    if (values.size() != axes.size()) {
        return std::nullopt;
    }
    size_t index = 0;
    size_t stride = 1;
    for (size_t a = 0; a < axes.size(); ++a) {
        const std::vector<double>& axis_values = axes[a].values;
        size_t position = 0;
        // The comparison is exact, without tolerance; a NaN matches no axis value and so yields no
        // index.
        while (position < axis_values.size() && !(axis_values[position] == values[a])) {
            ++position;
        }
        if (position == axis_values.size()) {
            return std::nullopt;
        }
        // Reverses point_values: positions 1 and 1 on axes of 3 and 2 values give 1 * 1 + 1 * 3 =
        // 4.
        index += position * stride;
        stride *= axis_values.size();
    }
    return index;
}

std::vector<size_t> Shard::indexes(size_t point_count) const
{
    std::vector<size_t> result;
    // n must not be 0 or the loop would not advance. Shard 1/4 of 10 points gives 1, 5, 9; a k at
    // or beyond the point count gives an empty list.
    for (size_t i = k; i < point_count; i += n) {
        result.push_back(i);
    }
    return result;
}

std::variant<Shard, std::string> parse_shard(std::string_view text)
{
    const std::string message =
        "'" + std::string(text) + "' is not of the form K/N with 0 <= K < N, e.g. 0/4";
    const size_t slash = text.find('/');
    if (slash == std::string_view::npos) {
        return message;
    }
    Shard shard;
    // k < n together with n > 0 is what lets covers() divide by n and lets a merge use k as an
    // array index.
    if (!parse_count(text.substr(0, slash), shard.k) || !parse_count(text.substr(slash + 1), shard.n) ||
        shard.n == 0 || shard.k >= shard.n) {
        return message;
    }
    return shard;
}

}  // namespace dc::study
