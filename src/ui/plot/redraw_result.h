#pragma once
// What a redraw pass hands to the window: the picture and every text, colour and position
// that the window is to show, as plain values. The window alone puts them into its controls.

#include <optional>

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>

namespace dc::plot {

// A label's text and, where the readout chooses one, its text colour.
struct ColouredText {
    QString text;
    std::optional<QColor> colour;  // none: the label keeps its own colour
};

// A floating label next to the cursor, shown with its top-left corner at `position`
// (window coordinates).
struct FloatingLabel {
    ColouredText text;
    QPoint position;
};

// The cursor readout: the six floating labels (all shown), the status row, the captions
// that follow the language and the mode, and the noise at the operating point.
struct ReadoutTexts {
    FloatingLabel label5;   // quantization error
    FloatingLabel label3;   // set value in percent
    FloatingLabel label7;   // actuator value
    FloatingLabel label15;  // response value
    FloatingLabel label20;  // diameter characteristic
    FloatingLabel label22;  // noise

    QString label16;       // code under the cursor
    QString label8;        // zoom factor
    ColouredText label17;  // operating point
    ColouredText label18;  // actuator value at the operating point
    QString label21;       // caption of textBox1

    QString button1;
    QString checkBox2;
    QString checkBox6;
    QString checkBox8;
    QString checkBox3;
    QString checkBox4;

    // None when the response cannot be drawn: the readout then leaves textBox1 to the span fields.
    std::optional<QString> textBox1;
};

// The span fields of the curve column, from the stored plot ranges.
struct SpanTexts {
    QString textBox2;  // quantization error
    QString textBox4;  // actuator codes, as line speed
    QString textBox8;  // full-scale output, m^3/h
    QString textBox5;  // response
    // The error text of the noise field when the response cannot be drawn; none otherwise.
    std::optional<QString> textBox1;
};

struct RedrawResult {
    QImage image;                         // pictureBox2, W x H with transparency
    QString label19;                      // controller output
    std::optional<ReadoutTexts> readout;  // only when i_mouse asked for a readout
    SpanTexts spans;  // applied after the readout: both may write textBox1, never in one pass
};

}  // namespace dc::plot
