/*
 * Works out what the window shows for the current mouse position: the code under the cursor, the
 * places of the moving labels, and the texts and colours that go with them. The code and the mark
 * serve as indices into the state's data arrays, and the mode and language bits of Select_Graph
 * choose the wording. cursor_readout also changes the state: it sets Sign_Move, clears i_mouse and
 * updates the label shifts, which carry over to the next call.
 */
#include "ui/plot/cursor_readout.h"

#include <algorithm>

#include "model/process_state.h"
#include "model/safe_convert.h"
#include "ui/format/number_format.h"
#include "ui/plot/named_colours.h"
#include "ui/texts/window_texts.h"

namespace dc::plot {

using dc::texts::fixed_texts;
using dc::texts::language_texts;
using dc::texts::LanguageTexts;
using dc::texts::mode_texts;
using dc::texts::ModeTexts;

using dc::format::format_number;

using dc::model::Full_Scale;
using dc::model::Lang_Cn;
using dc::model::Mode_Q;
using dc::model::ProcessState;
using dc::model::round_half_up;
using dc::model::truncate_to_int32;
using dc::model::wrapping_add;

namespace {

const QString& sign_text(double v, const QString& negative, const QString& other)
{
    // Zero and not-a-number take the second text, as neither is below 0.
    return v < 0 ? negative : other;
}

// Rounded percentage of the cursor across the plot, for the label placement.
double rounded_percent(double fraction) { return round_half_up(fraction * 100); }

// The toolkit's pixel coordinate, signed, as the mouse handlers stored it.
int32_t position(uint32_t stored) { return static_cast<int32_t>(stored); }

double cursor_fraction_x(const ProcessState& ps)
{
    return static_cast<double>(position(ps.mouseX_G)) / static_cast<double>(ps.w2_tmp);
}

}  // namespace

CursorCode code_under_cursor(const ProcessState& ps)
{
    const double fx = cursor_fraction_x(ps);
    // The scale divides the position: with Scale_M at 2, a fraction of 1 gives half of Full_Scale.
    const int32_t raw = truncate_to_int32((fx * Full_Scale) / ps.Scale_M);
    // The unlimited code is kept beside the limited one: the first serves the test against the
    // mark range, the second is fit for indexing.
    return {raw, std::clamp(raw, 0, Full_Scale)};
}

ReadoutTexts cursor_readout(ProcessState& ps)
{
    const double fx = cursor_fraction_x(ps);

    // Hysteresis: inside the bands the labels keep their side of the cursor.
    const double px = rounded_percent(fx);
    // From 65 to 70 neither branch runs and the shift of the last call stays. Moving right, the
    // labels jump to the left of the cursor at 71; moving back, they return at 64. Without the gap
    // they would flip to and fro around a single limit.
    if (px < 65) {
        ps.shift_x = 55;
    } else if (px > 70) {
        ps.shift_x = -285;
    }
    // The product is formed in 64 bits, since a 32-bit coordinate times 100 can overflow.
    const double py = round_half_up(static_cast<double>(int64_t{position(ps.mouseY_G)} * 100) /
                                    static_cast<double>(ps.h2_tmp));
    if (py < 45) {
        ps.shift_y = 170;
    } else if (py > 50) {
        ps.shift_y = -50;
    }

    const CursorCode cursor = code_under_cursor(ps);
    // Uses the raw code: a cursor at -5 would be limited to 0 and wrongly count as inside a range
    // that begins at 0. Both ends belong to the range, and 0 means inside.
    ps.Sign_Move = (ps.Begin_Mark <= cursor.raw && cursor.raw <= ps.End_Mark) ? 0 : 1;
    const int32_t code = cursor.index;
    // Limited for use as an index only; mark_percent below is computed from the unlimited Mark.
    const uint32_t mark = std::min<uint32_t>(ps.Mark, Full_Scale);

    const bool mode_q = (ps.Select_Graph & Mode_Q) != 0;
    const LanguageTexts& lang = language_texts((ps.Select_Graph & Lang_Cn) != 0);
    const ModeTexts& mode = mode_texts(mode_q);
    // Q is always DarkRed and V always ForestGreen.
    const QColor set_colour = mode_q ? named_colour::ForestGreen : named_colour::DarkRed;
    const QColor actuator_colour = mode_q ? named_colour::DarkRed : named_colour::ForestGreen;

    const double mark_percent = static_cast<double>(ps.Mark) * 100 / Full_Scale;
    const double code_percent = static_cast<double>(code) * 100 / Full_Scale;
    const double actuator_scale = mode_q ? ps.Power_Q_Max : ps.Speed_Max;
    // A stored value equal to Full_Scale gives the mode's maximum, and smaller ones their share of
    // it.
    const double act = ps.data_Point_Ky_out[code] * actuator_scale / Full_Scale;
    const double act_mark = ps.data_Point_Ky_out[mark] * actuator_scale / Full_Scale;

    // Window coordinates as they are, without the plot's offset inside the window; the
    // labels stand 24 pixels apart.
    const int32_t x = wrapping_add(ps.shift_x, position(ps.mouseX_G));
    const int32_t y = wrapping_add(ps.shift_y, position(ps.mouseY_G));
    const auto row = [x, y](int n) { return QPoint(x, wrapping_add(y, 24 * n)); };

    const double error = ps.data_Point_Kx_out[code];
    const double output = ps.data_Point_Kz_out[code];
    // The sign of the value picks the format text before the number is put into it.
    const QString error_format = sign_text(error, lang.error_negative, lang.error_other);
    const QString output_format = sign_text(output, lang.output_negative, lang.output_other);
    ReadoutTexts r;
    r.label5 = {{format_number(error_format, error), std::nullopt}, row(0)};
    r.label3 = {{format_number(mode.set_percent, code_percent), set_colour}, row(1)};
    r.label7 = {{format_number(mode.actuator, act), actuator_colour}, row(2)};
    r.label15 = {{format_number(output_format, output), std::nullopt}, row(3)};
    r.label20 = {{format_number(mode.characteristic, ps.data_Point_Out[code]), std::nullopt}, row(4)};
    r.label22 = {{format_number(lang.noise, ps.data_Point_Control_Error[code]), std::nullopt}, row(5)};

    // From here label17 and label18 describe the mark, whereas the labels above follow the cursor.
    r.label17 = {
        format_number(mode_q ? lang.set_percent_q_actuated : lang.set_percent_v_actuated, mark_percent),
        set_colour};
    r.label18 = {format_number(mode.actuator, act_mark), actuator_colour};
    r.label8 = format_number(lang.scale, ps.Scale_M);
    r.label21 = lang.noise_caption;
    r.button1 = lang.export_button;
    r.checkBox2 = lang.error_box;
    r.checkBox6 = lang.language_box;
    r.checkBox8 = lang.output_box;
    r.checkBox3 = mode.actuator_box;
    r.checkBox4 = mode.set_box;

    r.label16 = format_number(fixed_texts().code, code);
    // With n4_Sign unset, textBox1 keeps the value it had when `r` was created.
    if (ps.n4_Sign) {
        r.textBox1 = format_number(fixed_texts().noise_value, ps.data_Point_Control_Error[mark]);
    }
    ps.i_mouse = 0;
    return r;
}

}  // namespace dc::plot
