// The change handlers: each stores its control's value in process_state(), does the
// few derivations that the window shows at once, and raises its request. None of them
// computes results or draws.

#include <QCheckBox>
#include <QLineEdit>

#include "model/process_state.h"
#include "ui/format/number_format.h"
#include "ui/window/decimal_spin_box.h"
#include "ui/window/my_form.h"

namespace {
constexpr uint32_t compute_request = 3;
// The smallest distance between the two diameters that editing allows, in mm.
constexpr double minimum_gap = 0.01;
}  // namespace

void MyForm::numericUpDown1_ValueChanged()
{
    process_state().Speed_Max = numericUpDown1->valueAsDouble();
    process_state().Run_Calc = compute_request;
}

void MyForm::numericUpDown4_ValueChanged()
{
    process_state().D_Int_Err = numericUpDown4->valueAsDouble();
    process_state().Run_Calc = compute_request;
}

void MyForm::numericUpDown6_ValueChanged()
{
    process_state().Power_Q_Max_Err = numericUpDown6->valueAsDouble();
    process_state().Run_Calc = compute_request;
}

void MyForm::numericUpDown7_ValueChanged()
{
    process_state().Speed_Max_Err = numericUpDown7->valueAsDouble();
    process_state().Run_Calc = compute_request;
}

void MyForm::numericUpDown8_ValueChanged_1()
{
    process_state().P_Factor = numericUpDown8->valueAsDouble();
    process_state().Run_Calc = compute_request;
}

void MyForm::numericUpDown9_ValueChanged_1()
{
    process_state().I_Factor = numericUpDown9->valueAsDouble();
    process_state().Run_Calc = compute_request;
}

void MyForm::numericUpDown10_ValueChanged_1()
{
    process_state().D_Factor = numericUpDown10->valueAsDouble();
    process_state().Run_Calc = compute_request;
}

// The inner diameter yields: one that comes too close to D_Ext is lowered. The write-back
// of the corrected value changes the box again; that nested call is the echo and is
// ignored, so the box's rounded value never overwrites the computed one.
void MyForm::numericUpDown2_ValueChanged()
{
    ProcessState& ps = process_state();
    if (ps.nUpDown2_Sign) {
        ps.nUpDown2_Sign = false;
        return;
    }
    ps.D_Int = numericUpDown2->valueAsDouble();
    if (ps.D_Ext - ps.D_Int >= minimum_gap) {
        ps.Run_Calc = compute_request;
        return;
    }
    ps.D_Int = ps.D_Ext - minimum_gap;
    ps.Run_Calc = compute_request;
    ps.nUpDown2_Sign = true;
    numericUpDown2->setText(formatNumber(QStringLiteral("{0:F2}"), ps.D_Int));
    // Without a change of the box's value no echo came to clear it.
    ps.nUpDown2_Sign = false;
}

// The mirror image: an outer diameter that comes too close to D_Int is raised.
void MyForm::numericUpDown3_ValueChanged()
{
    ProcessState& ps = process_state();
    if (ps.nUpDown3_Sign) {
        ps.nUpDown3_Sign = false;
        return;
    }
    ps.D_Ext = numericUpDown3->valueAsDouble();
    if (ps.D_Ext - ps.D_Int >= minimum_gap) {
        ps.Run_Calc = compute_request;
        return;
    }
    ps.D_Ext = ps.D_Int + minimum_gap;
    ps.Run_Calc = compute_request;
    ps.nUpDown3_Sign = true;
    numericUpDown3->setText(formatNumber(QStringLiteral("{0:F2}"), ps.D_Ext));
    ps.nUpDown3_Sign = false;
}

void MyForm::showFullScaleOutput(double output_m3_per_h)
{
    textBox3->setText(formatNumber(QStringLiteral("{0:F5}"), output_m3_per_h));
}

// Not guarded: a density of 0 gives an infinite output (or not a number with an output of
// 0 too); textBox3 shows the locale's word for it and the computation runs with it.
void MyForm::numericUpDown11_ValueChanged()
{
    ProcessState& ps = process_state();
    ps.Weigth = numericUpDown11->valueAsDouble();
    ps.Power_Q_Max = ps.Weigth / (ps.Density * 1000);
    showFullScaleOutput(ps.Power_Q_Max);
    ps.Power_Q_Max = ps.Power_Q_Max / 60;
    ps.Run_Calc = compute_request;
}

void MyForm::numericUpDown12_ValueChanged()
{
    ProcessState& ps = process_state();
    ps.Density = numericUpDown12->valueAsDouble();
    ps.Power_Q_Max = ps.Weigth / (ps.Density * 1000);
    showFullScaleOutput(ps.Power_Q_Max);
    ps.Power_Q_Max = ps.Power_Q_Max / 60;
    ps.Run_Calc = compute_request;
}

void MyForm::storeBit(const QCheckBox* box, uint32_t bit)
{
    uint32_t& flags = process_state().Select_Graph;
    flags = box->isChecked() ? (flags | bit) : (flags & ~bit);
}

void MyForm::checkBox2_CheckedChanged()
{
    storeBit(checkBox2, Show_Err);
    process_state().Redraw_Sign = true;
}

void MyForm::checkBox3_CheckedChanged()
{
    storeBit(checkBox3, Show_Ctrl);
    process_state().Redraw_Sign = true;
}

void MyForm::checkBox4_CheckedChanged()
{
    storeBit(checkBox4, Show_Set);
    process_state().Redraw_Sign = true;
}

void MyForm::checkBox8_CheckedChanged()
{
    storeBit(checkBox8, Show_Out);
    process_state().Redraw_Sign = true;
}

void MyForm::checkBox6_CheckedChanged()
{
    storeBit(checkBox6, Lang_Cn);
    process_state().i_mouse |= Lang_Changed;
}

// The mode switch exchanges set variable and actuator, so the controller state that a
// computation would carry over no longer fits and is cleared.
void MyForm::checkBox7_CheckedChanged()
{
    ProcessState& ps = process_state();
    checkBox7->setText(checkBox7->isChecked() ? QStringLiteral("Q") : QStringLiteral("V"));
    storeBit(checkBox7, Mode_Q);
    ps.sumError = 0;
    ps.pid_out_msk = 0;
    ps.Run_Calc = compute_request;
}

// Takes effect at the next computation that another change requests.
void MyForm::checkBox1_CheckedChanged()
{
    storeBit(checkBox1, Pid_On);
}
