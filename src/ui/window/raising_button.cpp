#include "ui/window/raising_button.h"

#include <QEvent>

namespace dc::window {

RaisingButton::RaisingButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setFlat(true);
}

void RaisingButton::enterEvent(QEnterEvent* event)
{
    if (isEnabled()) {
        setFlat(false);
    }
    QPushButton::enterEvent(event);
}

void RaisingButton::leaveEvent(QEvent* event)
{
    setFlat(true);
    QPushButton::leaveEvent(event);
}

// A disabled button does not react to the cursor: it lies flat until the cursor comes
// over it again once it is enabled.
void RaisingButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        setFlat(true);
    }
    QPushButton::changeEvent(event);
}

}  // namespace dc::window
