#pragma once
// Writing texts and text colours into the window's controls. Labels and check boxes are
// sized to their text, so they are resized with every new text (ui/control_look.h).

#include <QString>

#include "ui/control_look.h"

class QLabel;
class QAbstractButton;

// Sets the text and sizes the label to it, holding the edges it is held by.
void set_label_text(QLabel* label, const QString& text);

// Sets the caption and sizes the check box to it, holding the edges it is held by.
void set_check_box_text(QAbstractButton* box, const QString& text);

// Sets the caption of a button of fixed size.
void set_button_text(QAbstractButton* button, const QString& text);
