/*
 * Holds a spin box's value within its limits: construction and assign both clamp, and assign_text
 * parses, then goes through assign. A step is only computed here; the value changes when the
 * result is assigned.
 */
#include "ui/format/box_value.h"

#include <optional>

namespace dc::format {

using dc::model::BoxLimits;

BoxValue::Limits BoxValue::limits_of(const BoxLimits& box)
{
    return {box.decimals, DecimalValue::from_ascii(box.increment), DecimalValue::from_ascii(box.minimum),
            DecimalValue::from_ascii(box.maximum)};
}

BoxValue::BoxValue(const Limits& limits, const DecimalValue& initial)
    : limits_(limits), value_(initial.clamped(limits.minimum, limits.maximum))
{
}

BoxValue::BoxValue(const BoxLimits& box) : BoxValue(limits_of(box), DecimalValue::from_ascii(box.initial)) {}

bool BoxValue::assign(const DecimalValue& value)
{
    // Clamping comes before the comparison, so with the value at a maximum of 999, assigning 1200
    // reports no change.
    const DecimalValue bounded = value.clamped(limits_.minimum, limits_.maximum);
    if (bounded == value_) {
        return false;
    }
    value_ = bounded;
    return true;
}

bool BoxValue::assign_text(QStringView text, const QLocale& locale)
{
    const std::optional<DecimalValue> parsed = DecimalValue::parse(text, locale);
    return parsed && assign(*parsed);
}

DecimalValue BoxValue::stepped(int steps) const
{
    // The limit is tested before each step, so the target can pass it by part of a step: from 998
    // by 5 with maximum 999 gives 1003, which assign would clamp.
    DecimalValue target = value_;
    for (int i = 0; i < steps && target < limits_.maximum; ++i) {
        target = target + limits_.increment;
    }
    for (int i = 0; i > steps && target > limits_.minimum; --i) {
        target = target - limits_.increment;
    }
    return target;
}

}  // namespace dc::format
