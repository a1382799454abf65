#include "ui/plot/widget_texts.h"

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QPalette>

void set_label_text(QLabel* label, const QString& text)
{
    label->setText(text);
    label->adjustSize();
}

void set_check_box_text(QAbstractButton* box, const QString& text)
{
    if (box->text() == text) {
        return;
    }
    const QRect before = box->geometry();
    box->setText(text);
    const int width = box->sizeHint().width();
    if (box->layoutDirection() == Qt::RightToLeft) {
        box->setGeometry(before.x() + before.width() - width, before.y(), width, before.height());
    } else {
        box->resize(width, before.height());
    }
}

void set_button_text(QAbstractButton* button, const QString& text) { button->setText(text); }

void set_text_colour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(widget->foregroundRole(), colour);
    widget->setPalette(palette);
}
