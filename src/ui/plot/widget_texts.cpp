/*
 * Stores a new label or check box text before fitting the control, since the fit measures the text
 * already set.
 */
#include "ui/plot/widget_texts.h"

#include <QAbstractButton>
#include <QLabel>

void set_label_text(QLabel* label, const QString& text)
{
    label->setText(text);
    fit_to_text(label);
}

void set_check_box_text(QAbstractButton* box, const QString& text)
{
    if (box->text() == text) {
        return;
    }
    box->setText(text);
    fit_to_text(box);
}

void set_button_text(QAbstractButton* button, const QString& text) { button->setText(text); }
