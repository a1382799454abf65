#pragma once
// Writing texts and text colours into the window's controls. Labels and check boxes are
// sized to their text, so they are resized with every new text.

#include <QString>

class QColor;
class QWidget;
class QLabel;
class QAbstractButton;

// Sets the text and sizes the label to it (top-left corner kept).
void set_label_text(QLabel* label, const QString& text);

// Sets the caption and sizes the check box to its width. A right-to-left box (its box to the right
// of its text) keeps its right edge, a left-to-right one its left edge.
void set_check_box_text(QAbstractButton* box, const QString& text);

// Sets the caption of a button of fixed size.
void set_button_text(QAbstractButton* button, const QString& text);

void set_text_colour(QWidget* widget, const QColor& colour);
