#pragma once
// Every text of the window that follows the language or the mode, with its format where it
// shows a number: the one place to read or change a caption or a translation. Texts that
// depend on neither stand here too, so that the readout, the span fields and the captions
// take all their words from one table.

#include <QString>

namespace dc::texts {

// Texts that follow the language.
struct LanguageTexts {
    // Floating labels. A "sign" pair has one blank after the colon for a negative value and
    // two otherwise, so that the digits stand in one column.
    QString error_negative, error_other;    // label5
    QString output_negative, output_other;  // label15
    QString noise;                          // label22

    // Status row.
    QString scale;                                           // label8
    QString set_percent_v_actuated, set_percent_q_actuated;  // label17
    QString noise_caption;                                   // label21

    // Captions.
    QString export_button;  // button1
    QString error_box;      // checkBox2
    QString language_box;   // checkBox6: always names the other language
    QString output_box;     // checkBox8

    // A curve that cannot be drawn: its span field and the noise field.
    QString span_error;   // textBox5; textBox2 and textBox4 always show the English one
    QString noise_error;  // textBox1

    // The export's message boxes.
    QString export_written;
    QString export_failed;
};

const LanguageTexts& language_texts(bool chinese);

// Texts that follow the mode, the same in both languages: which quantity is the set
// variable and which the actuator.
struct ModeTexts {
    QString set_percent;     // label3
    QString actuator;        // label7 and label18
    QString characteristic;  // label20
    QString actuator_box;    // checkBox3, the actuator curve
    QString set_box;         // checkBox4, the set ramp
    QString mode_box;        // checkBox7, the mode itself
};

const ModeTexts& mode_texts(bool mode_q);

// Texts that follow neither. The window's captions at creation are the English ones of
// language_texts, except the zoom's, which has no number yet.
struct FixedTexts {
    QString code;               // label16, the code under the cursor
    QString controller_output;  // label19
    QString noise_value;        // textBox1
    QString span;               // textBox2, textBox4, textBox5 and textBox8
    QString full_scale_output;  // textBox3
    QString scale_at_creation;  // label8 until the first readout
};

const FixedTexts& fixed_texts();

}  // namespace dc::texts
