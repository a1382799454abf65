#pragma once
// The window's spin box: holds an exact decimal value, so that steps of 0.01 add up
// exactly and a 15-decimal text written by the settings load is kept digit for digit
// (QDoubleSpinBox rounds its value to its decimals, which loses those digits).

#include <QAbstractSpinBox>

#include "ui/format/box_value.h"
#include "ui/format/decimal_value.h"

namespace dc::window {

class DecimalSpinBox : public QAbstractSpinBox {
    Q_OBJECT
public:
    using Limits = dc::format::BoxValue::Limits;

    // `value` is the value at creation; no change is reported for it.
    DecimalSpinBox(const Limits& limits, const dc::format::DecimalValue& value, QWidget* parent = nullptr);

    const dc::format::DecimalValue& value() const { return value_.value(); }
    double valueAsDouble() const { return value_.as_double(); }
    const Limits& limits() const { return value_.limits(); }

    // A text written by the program, handled exactly like committed typed text: parsed
    // in the current locale; not a number leaves the value; beyond a limit becomes that
    // limit. When the value changes, valueChanged() runs before this returns.
    void setText(const QString& text);

    // Sets the value limited to the range; reports a change as setText does.
    void setValue(const dc::format::DecimalValue& value);

    void stepBy(int steps) override;

signals:
    // After every change of the value, with the new value in place; never for a write
    // that leaves the value numerically equal.
    void valueChanged();

protected:
    StepEnabled stepEnabled() const override;
    // The wheel steps only a box that has the focus; over any other box it goes on to
    // the window, so that a turn on the way to the plot changes nothing.
    void wheelEvent(QWheelEvent* event) override;
    // Only the arrows and the up and down keys step, by the increment: Page Up and
    // Page Down do nothing, and there are no ten-fold steps with Ctrl held.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void commitTypedText();
    Qt::KeyboardModifiers withoutStepModifier(Qt::KeyboardModifiers modifiers) const;
    void showValue();

    dc::format::BoxValue value_;
    bool typed_ = false;  // the operator changed the text since it was last shown
};

}  // namespace dc::window
