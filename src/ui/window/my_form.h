#pragma once
// The program's only window. It holds no values of its own: every control shows or
// edits a field of process_state(). Handlers store values and raise requests; the
// timer tick does all the work.

#include <QMargins>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include <cstdint>
#include <ctime>
#include <functional>

#include "ui/window/anchored_layout.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
namespace dc::model {
enum class Field : int;
}
namespace dc::plot {
struct RedrawResult;
}

namespace dc::window {

class DecimalSpinBox;
class PlotSurface;

class MyForm : public QWidget {
    Q_OBJECT
public:
    // Creates the controls, then runs the settings load ("sys.ini" in the working folder).
    MyForm();
    // Runs the exit step of the settings file, then releases the controls.
    ~MyForm() override;

    // The load step, run once when the window is about to be shown for the first time.
    void MyForm_Load();

    // The model operations on process_state(); the computation enables the export
    // button when it ran.
    bool Search_Node_Mesh();
    double pid_Controller(double setPoint, double processValue, uint32_t& Sign);

    // Change handlers of the spin boxes.
    void numericUpDown1_ValueChanged();
    void numericUpDown2_ValueChanged();
    void numericUpDown3_ValueChanged();
    void numericUpDown4_ValueChanged();
    void numericUpDown6_ValueChanged();
    void numericUpDown7_ValueChanged();
    void numericUpDown8_ValueChanged_1();
    void numericUpDown9_ValueChanged_1();
    void numericUpDown10_ValueChanged_1();
    void numericUpDown11_ValueChanged();
    void numericUpDown12_ValueChanged();

    // Change handlers of the check boxes.
    void checkBox1_CheckedChanged();
    void checkBox2_CheckedChanged();
    void checkBox3_CheckedChanged();
    void checkBox4_CheckedChanged();
    void checkBox6_CheckedChanged();
    void checkBox7_CheckedChanged();
    void checkBox8_CheckedChanged();

    // The timer tick, the only driver of work: the computation countdown with the busy
    // bar, the computation, the size check and the redraw pass.
    void timer1_Tick();

    // Mouse handlers of the plot surface; positions inside its border.
    void pictureBox2_MouseDown(Qt::MouseButton button, QPoint position);
    void pictureBox2_MouseMove(QPoint position);
    void pictureBox2_Mouse_Wheel(int delta, QPoint position);

    // The export: appends the current results to the file of the day and tells the
    // operator in a modal message box; returns once the box is closed.
    void button1_Click();

    // The local time of an export, read once per export; tests put in their own clock.
    std::function<std::tm()> local_clock;

    // Spin boxes (parameter strip).
    DecimalSpinBox* numericUpDown1 = nullptr;   // Speed_Max
    DecimalSpinBox* numericUpDown2 = nullptr;   // D_Int
    DecimalSpinBox* numericUpDown3 = nullptr;   // D_Ext
    DecimalSpinBox* numericUpDown4 = nullptr;   // D_Int_Err
    DecimalSpinBox* numericUpDown6 = nullptr;   // Power_Q_Max_Err
    DecimalSpinBox* numericUpDown7 = nullptr;   // Speed_Max_Err
    DecimalSpinBox* numericUpDown8 = nullptr;   // P_Factor
    DecimalSpinBox* numericUpDown9 = nullptr;   // I_Factor
    DecimalSpinBox* numericUpDown10 = nullptr;  // D_Factor
    DecimalSpinBox* numericUpDown11 = nullptr;  // Weigth
    DecimalSpinBox* numericUpDown12 = nullptr;  // Density

    // Switch column and curve column.
    QCheckBox* checkBox1 = nullptr;  // Pid_On
    QCheckBox* checkBox2 = nullptr;  // Show_Err
    QCheckBox* checkBox3 = nullptr;  // Show_Ctrl
    QCheckBox* checkBox4 = nullptr;  // Show_Set
    QCheckBox* checkBox6 = nullptr;  // Lang_Cn
    QCheckBox* checkBox7 = nullptr;  // Mode_Q
    QCheckBox* checkBox8 = nullptr;  // Show_Out

    QLineEdit* textBox1 = nullptr;  // noise at the operating point
    QLineEdit* textBox2 = nullptr;  // span of the quantization-error curve
    QLineEdit* textBox3 = nullptr;  // full-scale output, m^3/h
    QLineEdit* textBox4 = nullptr;  // span of the actuator-code curve
    QLineEdit* textBox5 = nullptr;  // span of the response curve
    QLineEdit* textBox8 = nullptr;  // full-scale output beside the curves

    // Captions and units.
    QLabel* label1 = nullptr;
    QLabel* label2 = nullptr;
    QLabel* label4 = nullptr;
    QLabel* label6 = nullptr;
    QLabel* label9 = nullptr;
    QLabel* label10 = nullptr;
    QLabel* label11 = nullptr;
    QLabel* label12 = nullptr;
    QLabel* label13 = nullptr;
    QLabel* label14 = nullptr;
    QLabel* label24 = nullptr;
    QLabel* label25 = nullptr;
    // Status row.
    QLabel* label8 = nullptr;
    QLabel* label16 = nullptr;
    QLabel* label17 = nullptr;
    QLabel* label18 = nullptr;
    QLabel* label19 = nullptr;
    QLabel* label21 = nullptr;
    // Floating labels over the plot.
    QLabel* label3 = nullptr;
    QLabel* label5 = nullptr;
    QLabel* label7 = nullptr;
    QLabel* label15 = nullptr;
    QLabel* label20 = nullptr;
    QLabel* label22 = nullptr;
    // Busy bar.
    QLabel* label23 = nullptr;

    QPushButton* button1 = nullptr;  // export
    PlotSurface* pictureBox2 = nullptr;
    QTimer* timer1 = nullptr;

    // The spin box that edits `field`; nullptr for the fields without one.
    DecimalSpinBox* fieldBox(dc::model::Field field) const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void InitializeComponent();
    void createSpinBoxes();
    void createCheckBoxes();
    void createTextFields();
    void createLabels();
    void createOtherControls();
    void arrangeTabOrder();
    void attachHandlers();
    void runSettingsLoad();

    // Labels and check boxes sized to their text follow it after a change.
    void fitControlsToText();

    void showFullScaleOutput(double output_m3_per_h);
    // Puts what a redraw pass returned into the controls.
    void showRedraw(const dc::plot::RedrawResult& result);

    // Sets or clears `bit` of Select_Graph as `box` now stands.
    // The spin box handlers' common part: the rule of model/parameter_edit for `field`.
    void applyBoxValue(DecimalSpinBox* box, dc::model::Field field);
    void applyDiameterValue(DecimalSpinBox* box, dc::model::Field field, bool& echo_sign);
    // The check box of a flag bit of Select_Graph.
    QCheckBox* flagBox(uint32_t bit) const;

    // The outer size bounds and the start position follow the frame of the window manager.
    void takeRealFrame();
    void followFrame(QMargins frame);

    AnchoredLayout layout_;
    bool loaded_ = false;
    QMargins frame_;  // the frame the bounds and the placement were made with
    bool placed_ = false;
    QPoint placed_at_;   // outer top-left corner, as placed
    QSize placed_size_;  // client size, as placed
};

}  // namespace dc::window
