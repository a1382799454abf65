/*
 * Turns typed text into a checked number and puts numbers into a ProcessState by the rules of the
 * window's controls. FieldInfo drives both halves: its box or load limits give the range that
 * parse_field_value tests and quotes in its messages, and the presence of a box picks the rule in
 * apply_field_value. Applying does not test the range again, so callers have to bring a value that
 * already lies within it.
 */
#include "study/field_values.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "model/parameter_edit.h"

namespace dc::study {

using dc::model::apply_box_value;
using dc::model::apply_flag;
using dc::model::Field;
using dc::model::field_info;
using dc::model::FieldInfo;
using dc::model::Load_Step_Flag_Order;
using dc::model::pick_operating_point;
using dc::model::ProcessState;

namespace {

double literal(const char* text)
{
    double value = 0;
    const std::string_view s(text);
    std::from_chars(s.data(), s.data() + s.size(), value);
    return value;
}

std::string number_text(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

// Optional sign, digits, at most one "." with digits on at least one side.
bool is_plain_decimal(std::string_view text)
{
    // Passes "5.", ".5" and "-3" but refuses "", "-", "." and a second point. Letters are refused
    // too, so "inf" and "nan", which from_chars would read, stop here.
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        ++i;
    }
    bool digits = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits;
}

}  // namespace

FieldRange field_range(Field field)
{
    const FieldInfo& info = field_info(field);
    if (info.box) {
        return {literal(info.box->minimum), literal(info.box->maximum), info.box->decimals == 0};
    }
    // The fields without a box take the ranges that the settings load keeps them in.
    return {info.load.lower, info.load.upper, info.code != nullptr};
}

std::string describe_range(Field field)
{
    const FieldInfo& info = field_info(field);
    const FieldRange range = field_range(field);
    if (field == Field::sumError || field == Field::D_Ext_Last) {
        return "any decimal number";
    }
    std::string text = number_text(range.minimum) + " to " + number_text(range.maximum);
    if (field == Field::Select_Graph || field == Field::Scale_M) {
        text += " (whole number)";
    }
    if (*info.unit != '\0' && std::string_view(info.unit) != "bits") {
        text += std::string(" ") + info.unit;
    }
    return text;
}

std::optional<double> parse_decimal(std::string_view text)
{
    if (!is_plain_decimal(text)) {
        return std::nullopt;
    }
    // from_chars takes a leading "-" but no "+", so a plus is stepped over. Calling front() needs
    // a text that isn't empty, which is_plain_decimal has ensured.
    const char* first = text.data() + (text.front() == '+' ? 1 : 0);
    double value = 0;
    const auto result = std::from_chars(first, text.data() + text.size(), value, std::chars_format::fixed);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::variant<double, std::string> parse_field_value(Field field, std::string_view text)
{
    const FieldInfo& info = field_info(field);
    const std::string expected = std::string(info.name) + " takes " + describe_range(field);
    const std::optional<double> parsed = parse_decimal(text);
    if (!parsed) {
        return "'" + std::string(text) + "' is not a decimal number; " + expected;
    }
    const double value = *parsed;
    const FieldRange range = field_range(field);
    // The value counts, not its spelling: for a whole-number field "12.0" passes, while "12.5"
    // differs from its trunc, 12, and is refused.
    if (!(value >= range.minimum && value <= range.maximum) ||
        (range.integral && value != std::trunc(value))) {
        return std::string(text) + " is out of range; " + expected;
    }
    return value == 0 ? 0.0 : value;  // "-0" is 0
}

std::string field_value_text(double value) { return number_text(value); }

void apply_field_value(ProcessState& ps, Field field, double value)
{
    const FieldInfo& info = field_info(field);
    if (info.box) {
        apply_box_value(ps, field, value);
    } else if (field == Field::Select_Graph) {
        // Each check box whose bit changes runs its rule, in the load step's order; bits
        // without a box are stored as they are.
        const auto wanted = static_cast<uint32_t>(value);
        // Compared afresh on each round, because apply_flag works on the same state: a bit that an
        // earlier rule has already brought to its wanted value is skipped.
        for (const uint32_t bit : Load_Step_Flag_Order) {
            if ((ps.Select_Graph & bit) != (wanted & bit)) {
                apply_flag(ps, bit, (wanted & bit) != 0);
            }
        }
        // Stored after the rules, so that the word ends equal to the wanted one whatever they did
        // to its bits.
        ps.Select_Graph = wanted;
    } else if (field == Field::Marker) {
        pick_operating_point(ps, value);  // as a pick on the plot
    } else if (field == Field::Scale_M) {
        ps.Scale_M = static_cast<uint32_t>(value);
    } else {
        ps.*info.value = value;
    }
    // Has to stay behind all the branches, since a rule run above may itself ask for a redraw.
    ps.Redraw_Sign = false;
}

// The order counts: each setting's rules run on the state that the earlier ones left, and of two
// settings for one field the later is applied last.
void apply_field_settings(ProcessState& ps, std::span<const FieldSetting> settings)
{
    for (const FieldSetting& setting : settings) {
        apply_field_value(ps, setting.field, setting.value);
    }
}

}  // namespace dc::study
