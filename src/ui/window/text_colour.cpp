/*
 * Copies the widget's palette, overwrites three text roles in its Active and Inactive groups, and
 * sets it back with the Disabled group as found.
 */
#include "ui/window/text_colour.h"

#include <QColor>
#include <QPalette>
#include <QWidget>

void set_text_colour(QWidget* widget, const QColor& colour)
{
    QPalette p = widget->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::WindowText, colour);
        p.setColor(group, QPalette::Text, colour);
        p.setColor(group, QPalette::ButtonText, colour);
    }
    widget->setPalette(p);
}
