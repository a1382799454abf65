#pragma once
// Values that a study gives to a persisted field, checked and applied as the window would
// take them: a spin box's field through its handler's rules, a flag bit as its check box,
// the operating point as a pick on the plot, the zoom and the carried values as stored.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "model/parameter_fields.h"
#include "model/process_state.h"

namespace dc::study {

// A value a study gives to a field: a grid point's coordinate, a plant deviation of a
// robustness design, a gain of a tuning candidate.
struct FieldSetting {
    dc::model::Field field;
    double value;
};

// The accepted values of a field, for checks and messages.
struct FieldRange {
    double minimum;
    double maximum;
    bool integral;  // whole numbers only (the flags word, the zoom)
};
FieldRange field_range(dc::model::Field field);

// "0 to 4999", "1 to 50 (whole number)": the accepted form, for error messages.
std::string describe_range(dc::model::Field field);

// A decimal number as typed: optional sign, digits and at most one "." (no exponent, no
// blanks inside); nothing for any other text.
std::optional<double> parse_decimal(std::string_view text);

// A value as typed (parse_decimal) within the field's range. Returns the value, or a
// message naming the field and its range.
std::variant<double, std::string> parse_field_value(dc::model::Field field, std::string_view text);

// The text a study writes for a value it gave to a field: the shortest that reads back
// as the same double, in fixed notation with ".".
std::string field_value_text(double value);

// Stores `value` in `field` with the rules of the window's control of that field, then
// drops any pending redraw so that the next computation runs. `value` must lie in the
// field's range.
void apply_field_value(dc::model::ProcessState& ps, dc::model::Field field, double value);

// apply_field_value for each setting, in order.
void apply_field_settings(dc::model::ProcessState& ps, std::span<const FieldSetting> settings);

}  // namespace dc::study
