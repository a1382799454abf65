#include "ui/window/decimal_spin_box.h"

#include <QLineEdit>
#include <QLocale>

DecimalSpinBox::DecimalSpinBox(const Limits& limits, const DecimalValue& value, QWidget* parent)
    : QAbstractSpinBox(parent), limits_(limits), value_(value.clamped(limits.minimum, limits.maximum))
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Enter and leaving the box both end an edit; only text the operator changed
    // counts, so merely visiting a box never re-reads its rounded display. (The line
    // edit's own modified flag does not serve: Enter clears it before editingFinished.)
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { typed_ = true; });
    connect(this, &QAbstractSpinBox::editingFinished, this, &DecimalSpinBox::commitTypedText);
    showValue();
}

void DecimalSpinBox::setText(const QString& text)
{
    const std::optional<DecimalValue> parsed = DecimalValue::parse(text, QLocale());
    if (!parsed) {
        showValue();
        return;
    }
    setValue(*parsed);
}

void DecimalSpinBox::setValue(const DecimalValue& value)
{
    const DecimalValue bounded = value.clamped(limits_.minimum, limits_.maximum);
    if (bounded == value_) {
        showValue();
        return;
    }
    value_ = bounded;
    showValue();
    // The handler may write into this box again; that nested change is reported from
    // inside this call, and nothing here touches the box after it.
    emit valueChanged();
}

void DecimalSpinBox::stepBy(int steps)
{
    // An arrow pressed while typing steps from the typed value, as the operator expects.
    commitTypedText();
    DecimalValue target = value_;
    const DecimalValue& increment = limits_.increment;
    for (int i = 0; i < steps && target < limits_.maximum; ++i) {
        target = target + increment;
    }
    for (int i = 0; i > steps && target > limits_.minimum; --i) {
        target = target - increment;
    }
    setValue(target);
}

QAbstractSpinBox::StepEnabled DecimalSpinBox::stepEnabled() const
{
    if (isReadOnly()) {
        return StepNone;
    }
    StepEnabled enabled = StepNone;
    if (value_ < limits_.maximum) {
        enabled |= StepUpEnabled;
    }
    if (value_ > limits_.minimum) {
        enabled |= StepDownEnabled;
    }
    return enabled;
}

void DecimalSpinBox::commitTypedText()
{
    if (!typed_) {
        return;
    }
    typed_ = false;
    setText(lineEdit()->text());
}

void DecimalSpinBox::showValue()
{
    typed_ = false;
    lineEdit()->setText(value_.toText(limits_.decimals, QLocale()));
}
