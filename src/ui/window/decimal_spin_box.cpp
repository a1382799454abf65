#include "ui/window/decimal_spin_box.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>
#include <QWheelEvent>

namespace dc::window {

using dc::format::DecimalValue;

DecimalSpinBox::DecimalSpinBox(const Limits& limits, const DecimalValue& value, QWidget* parent)
    : QAbstractSpinBox(parent), value_(limits, value)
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
    if (!value_.assign(value)) {
        showValue();
        return;
    }
    showValue();
    // The handler may write into this box again; that nested change is reported from
    // inside this call, and nothing here touches the box after it.
    emit valueChanged();
}

void DecimalSpinBox::stepBy(int steps)
{
    // An arrow pressed while typing steps from the typed value, as the operator expects.
    commitTypedText();
    setValue(value_.stepped(steps));
}

QAbstractSpinBox::StepEnabled DecimalSpinBox::stepEnabled() const
{
    if (isReadOnly()) {
        return StepNone;
    }
    StepEnabled enabled = StepNone;
    if (value_.can_step_up()) {
        enabled |= StepUpEnabled;
    }
    if (value_.can_step_down()) {
        enabled |= StepDownEnabled;
    }
    return enabled;
}

void DecimalSpinBox::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QWheelEvent plain(event->position(), event->globalPosition(), event->pixelDelta(), event->angleDelta(),
                      event->buttons(), withoutStepModifier(event->modifiers()), event->phase(),
                      event->inverted(), event->source());
    QAbstractSpinBox::wheelEvent(&plain);
    event->setAccepted(plain.isAccepted());
}

void DecimalSpinBox::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        event->ignore();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        QKeyEvent plain(event->type(), event->key(), withoutStepModifier(event->modifiers()), event->text(),
                        event->isAutoRepeat(), event->count());
        QAbstractSpinBox::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    default:
        QAbstractSpinBox::keyPressEvent(event);
    }
}

Qt::KeyboardModifiers DecimalSpinBox::withoutStepModifier(Qt::KeyboardModifiers modifiers) const
{
    // The style names the key that makes a step ten-fold (Ctrl on this desktop).
    const auto ten_fold =
        static_cast<Qt::KeyboardModifier>(style()->styleHint(QStyle::SH_SpinBox_StepModifier, nullptr, this));
    return modifiers & ~Qt::KeyboardModifiers(ten_fold);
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
    lineEdit()->setText(value_.value().to_text(value_.limits().decimals, QLocale()));
}

}  // namespace dc::window
