#pragma once
// The controls the redraw pass and the cursor readout write. The window owns them all;
// this is only a view of them, filled in once by the window after it has built its controls.

#include <functional>

class QCheckBox;
class QImage;
class QLabel;
class QLineEdit;
class QPushButton;

struct PlotWidgets {
    // Plot surface pictureBox2: shows the finished bitmap over its tiled background,
    // at its top-left corner inside the border, without scaling.
    std::function<void(const QImage&)> show_image;

    // Floating labels next to the cursor, top to bottom.
    QLabel* label5 = nullptr;   // quantization error
    QLabel* label3 = nullptr;   // set value in percent
    QLabel* label7 = nullptr;   // actuator value
    QLabel* label15 = nullptr;  // response value
    QLabel* label20 = nullptr;  // diameter characteristic
    QLabel* label22 = nullptr;  // noise

    // Status row, left to right, and the noise caption.
    QLabel* label16 = nullptr;  // code under the cursor
    QLabel* label8 = nullptr;   // zoom factor
    QLabel* label19 = nullptr;  // controller output
    QLabel* label17 = nullptr;  // operating point
    QLabel* label18 = nullptr;  // actuator value at the operating point
    QLabel* label21 = nullptr;  // caption of textBox1

    // Captions that follow the language and the mode.
    QPushButton* button1 = nullptr;
    QCheckBox* checkBox2 = nullptr;
    QCheckBox* checkBox6 = nullptr;
    QCheckBox* checkBox8 = nullptr;
    QCheckBox* checkBox3 = nullptr;
    QCheckBox* checkBox4 = nullptr;

    // Noise at the operating point and the span fields of the curve column.
    QLineEdit* textBox1 = nullptr;
    QLineEdit* textBox2 = nullptr;
    QLineEdit* textBox4 = nullptr;
    QLineEdit* textBox5 = nullptr;
    QLineEdit* textBox8 = nullptr;
};
