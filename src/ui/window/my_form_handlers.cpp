// The change handlers: each moves its control's value into process_state() through the
// rules of model/parameter_edit and shows what those rules hand back. None of them computes
// results or draws.

#include <QCheckBox>
#include <QLineEdit>

#include "model/parameter_edit.h"
#include "ui/format/box_texts.h"
#include "ui/format/number_format.h"
#include "ui/texts/window_texts.h"
#include "ui/window/decimal_spin_box.h"
#include "ui/window/my_form.h"
#include "ui/window/window_state.h"

namespace dc::window {

using dc::texts::fixed_texts;
using dc::texts::mode_texts;

using dc::format::corrected_diameter_text;
using dc::format::format_number;

using dc::model::apply_box_value;
using dc::model::apply_flag;
using dc::model::BoxEditEffect;
using dc::model::Field;
using dc::model::Lang_Cn;
using dc::model::Mode_Q;
using dc::model::Pid_On;
using dc::model::Show_Ctrl;
using dc::model::Show_Err;
using dc::model::Show_Out;
using dc::model::Show_Set;

void MyForm::applyBoxValue(DecimalSpinBox* box, Field field)
{
    const BoxEditEffect effect = apply_box_value(process_state(), field, box->valueAsDouble());
    if (effect.full_scale_output_per_hour) {
        showFullScaleOutput(*effect.full_scale_output_per_hour);
    }
}

void MyForm::numericUpDown1_ValueChanged() { applyBoxValue(numericUpDown1, Field::Speed_Max); }
void MyForm::numericUpDown4_ValueChanged() { applyBoxValue(numericUpDown4, Field::D_Int_Err); }
void MyForm::numericUpDown6_ValueChanged() { applyBoxValue(numericUpDown6, Field::Power_Q_Max_Err); }
void MyForm::numericUpDown7_ValueChanged() { applyBoxValue(numericUpDown7, Field::Speed_Max_Err); }
void MyForm::numericUpDown8_ValueChanged_1() { applyBoxValue(numericUpDown8, Field::P_Factor); }
void MyForm::numericUpDown9_ValueChanged_1() { applyBoxValue(numericUpDown9, Field::I_Factor); }
void MyForm::numericUpDown10_ValueChanged_1() { applyBoxValue(numericUpDown10, Field::D_Factor); }
void MyForm::numericUpDown11_ValueChanged() { applyBoxValue(numericUpDown11, Field::Weigth); }
void MyForm::numericUpDown12_ValueChanged() { applyBoxValue(numericUpDown12, Field::Density); }

// A diameter whose gap rule corrected it writes the corrected value back into its own box.
// That write changes the box again; the nested call is the echo and is ignored, so the box's
// rounded value never overwrites the computed one.
void MyForm::applyDiameterValue(DecimalSpinBox* box, Field field, bool& echo_sign)
{
    if (echo_sign) {
        echo_sign = false;
        return;
    }
    const BoxEditEffect effect = apply_box_value(process_state(), field, box->valueAsDouble());
    if (!effect.corrected) {
        return;
    }
    echo_sign = true;
    box->setText(corrected_diameter_text(*effect.corrected, QLocale()));
    // Without a change of the box's value no echo came to clear it.
    echo_sign = false;
}

void MyForm::numericUpDown2_ValueChanged()
{
    applyDiameterValue(numericUpDown2, Field::D_Int, process_state().nUpDown2_Sign);
}

void MyForm::numericUpDown3_ValueChanged()
{
    applyDiameterValue(numericUpDown3, Field::D_Ext, process_state().nUpDown3_Sign);
}

void MyForm::showFullScaleOutput(double output_m3_per_h)
{
    textBox3->setText(format_number(fixed_texts().full_scale_output, output_m3_per_h));
}

void MyForm::checkBox2_CheckedChanged() { apply_flag(process_state(), Show_Err, checkBox2->isChecked()); }
void MyForm::checkBox3_CheckedChanged() { apply_flag(process_state(), Show_Ctrl, checkBox3->isChecked()); }
void MyForm::checkBox4_CheckedChanged() { apply_flag(process_state(), Show_Set, checkBox4->isChecked()); }
void MyForm::checkBox8_CheckedChanged() { apply_flag(process_state(), Show_Out, checkBox8->isChecked()); }
void MyForm::checkBox6_CheckedChanged() { apply_flag(process_state(), Lang_Cn, checkBox6->isChecked()); }
void MyForm::checkBox1_CheckedChanged() { apply_flag(process_state(), Pid_On, checkBox1->isChecked()); }

void MyForm::checkBox7_CheckedChanged()
{
    checkBox7->setText(mode_texts(checkBox7->isChecked()).mode_box);
    apply_flag(process_state(), Mode_Q, checkBox7->isChecked());
}

}  // namespace dc::window
