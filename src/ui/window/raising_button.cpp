#include "ui/window/raising_button.h"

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
