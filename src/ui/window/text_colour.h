#pragma once
// The text colour of a control.

class QColor;
class QWidget;

// Enabled look only: a disabled control keeps the style's grey text, so that the export
// button shows when it is off.
void set_text_colour(QWidget* widget, const QColor& colour);
