#pragma once
// A spin box's value without the widget: an exact decimal kept within the box's limits,
// taking program-written or committed text as the window's boxes do. The window's spin box
// holds one; the batch studies load settings through a set of them, so that both round and
// limit a value the same way.

#include <QLocale>
#include <QStringView>

#include "model/parameter_fields.h"
#include "ui/format/decimal_value.h"

namespace dc::format {

class BoxValue {
public:
    struct Limits {
        int decimals;
        DecimalValue increment;
        DecimalValue minimum;
        DecimalValue maximum;
    };

    static Limits limits_of(const dc::model::BoxLimits& box);

    // `initial` is limited to the range.
    BoxValue(const Limits& limits, const DecimalValue& initial);
    // At the box's value at creation.
    explicit BoxValue(const dc::model::BoxLimits& box);

    const DecimalValue& value() const { return value_; }
    double as_double() const { return value_.to_double(); }
    const Limits& limits() const { return limits_; }

    // The value limited to the range; true when that changed the held value (a write that
    // leaves it numerically equal is no change).
    bool assign(const DecimalValue& value);
    // Text parsed in `locale`: not a number leaves the value and gives false.
    bool assign_text(QStringView text, const QLocale& locale);
    // `steps` increments up (or down), stopping at the limits.
    DecimalValue stepped(int steps) const;

    bool can_step_up() const { return value_ < limits_.maximum; }
    bool can_step_down() const { return value_ > limits_.minimum; }

private:
    Limits limits_;
    DecimalValue value_;
};

}  // namespace dc::format
