#include "ui/window/text_first_check_box.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace dc::window {

TextFirstCheckBox::TextFirstCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent)
{
    // Right-to-left mirrors the box to the right and keeps the click area with it.
    setLayoutDirection(Qt::RightToLeft);
}

void TextFirstCheckBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Only the placement is mirrored: ".Err" must not be reordered to "Err." as a
    // right-to-left paragraph would.
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.drawControl(QStyle::CE_CheckBox, option);
}

}  // namespace dc::window
