#include "ui/plot/cursor_readout.h"

#include <algorithm>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "model/process_state.h"
#include "ui/format/number_format.h"
#include "ui/named_colours.h"
#include "ui/plot/plot_widgets.h"
#include "model/safe_convert.h"
#include "ui/plot/widget_texts.h"

namespace {

// Texts that follow the language. A "sign" pair has one blank after the colon for a
// negative value and two otherwise, so that the digits stand in one column.
struct LanguageTexts {
    QString error_negative, error_other;
    QString output_negative, output_other;
    QString noise;
    QString scale;
    QString set_percent_v_mode, set_percent_q_mode;  // label17
    QString noise_caption;
    QString export_button;
    QString error_box;
    QString language_box;  // always names the other language
    QString output_box;
};

const LanguageTexts& language_texts(bool chinese)
{
    static const LanguageTexts english{
        QStringLiteral("Error, mm: {0:E3}"),  QStringLiteral("Error, mm:  {0:E3}"),
        QStringLiteral("Output, mm: {0:E3}"), QStringLiteral("Output, mm:  {0:E3}"),
        QStringLiteral("Noise, mm: {0:E3}"),  QStringLiteral("Scale: {0:F0}"),
        QStringLiteral("Q Set, %,: {0:F1}"),  QStringLiteral("V Set, %,: {0:F1}"),
        QStringLiteral("Noise:"),             QStringLiteral("File"),
        QStringLiteral("Err."),               QStringLiteral("中文"),
        QStringLiteral("Out. change"),
    };
    static const LanguageTexts chinese_texts{
        QStringLiteral("错误, mm: {0:E3}"), QStringLiteral("错误, mm:  {0:E3}"),
        QStringLiteral("输出, mm: {0:E3}"), QStringLiteral("输出, mm:  {0:E3}"),
        QStringLiteral("噪音, mm: {0:E3}"), QStringLiteral("刻度: {0:F0}"),
        QStringLiteral("Q 设置, %: {0:F1}"), QStringLiteral("V 设置, %: {0:F1}"),
        QStringLiteral("噪音:"),            QStringLiteral("写入文件"),
        QStringLiteral("错误"),             QStringLiteral("En"),
        QStringLiteral("输出变化"),
    };
    return chinese ? chinese_texts : english;
}

// Texts and colours that follow the mode: which quantity is the set variable and which
// the actuator. Q is always DarkRed, V always ForestGreen.
struct ModeTexts {
    QString set_percent;  // label3
    QColor set_colour;
    QString actuator;     // label7 and label18
    QColor actuator_colour;
    QString characteristic;  // label20
    QString actuator_box;    // checkBox3
    QString set_box;         // checkBox4
};

const ModeTexts& mode_texts(bool mode_q)
{
    static const ModeTexts v_actuated{
        QStringLiteral("Q, %: {0:F1}"),      named_colour::DarkRed,
        QStringLiteral("V, m/min: {0:F1}"),  named_colour::ForestGreen,
        QStringLiteral("D(V), mm: {0:E3}"),  QStringLiteral("V"),
        QStringLiteral("Q"),
    };
    static const ModeTexts q_actuated{
        QStringLiteral("V, %: {0:F1}"),        named_colour::ForestGreen,
        QStringLiteral("Q, m^3/min: {0:E4}"),  named_colour::DarkRed,
        QStringLiteral("D(Q), mm: {0:E3}"),    QStringLiteral("Q"),
        QStringLiteral("V"),
    };
    return mode_q ? q_actuated : v_actuated;
}

const QString& sign_text(double v, const QString& negative, const QString& other)
{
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

void place(QLabel* label, int32_t x, int32_t y) { label->move(x, y); }

}  // namespace

CursorCode code_under_cursor(const ProcessState& ps)
{
    const double fx = cursor_fraction_x(ps);
    const int32_t raw = truncate_to_int32((fx * Full_Scale) / ps.Scale_M);
    return {raw, std::clamp(raw, 0, Full_Scale)};
}

void cursor_readout(ProcessState& ps, PlotWidgets& widgets)
{
    const double fx = cursor_fraction_x(ps);

    // Hysteresis: inside the bands the labels keep their side of the cursor.
    const double px = rounded_percent(fx);
    if (px < 65) {
        ps.shift_x = 55;
    } else if (px > 70) {
        ps.shift_x = -285;
    }
    const double py = round_half_up(static_cast<double>(int64_t{position(ps.mouseY_G)} * 100) /
                                    static_cast<double>(ps.h2_tmp));
    if (py < 45) {
        ps.shift_y = 170;
    } else if (py > 50) {
        ps.shift_y = -50;
    }

    const CursorCode cursor = code_under_cursor(ps);
    ps.Sign_Move = (ps.Begin_Mark <= cursor.raw && cursor.raw <= ps.End_Mark) ? 0 : 1;
    const int32_t code = cursor.index;
    const uint32_t mark = std::min<uint32_t>(ps.Mark, Full_Scale);

    const bool mode_q = (ps.Select_Graph & Mode_Q) != 0;
    const bool chinese = (ps.Select_Graph & Lang_Cn) != 0;
    const LanguageTexts& lang = language_texts(chinese);
    const ModeTexts& mode = mode_texts(mode_q);

    const double mark_percent = static_cast<double>(ps.Mark) * 100 / Full_Scale;
    const double code_percent = static_cast<double>(code) * 100 / Full_Scale;
    const double actuator_scale = mode_q ? ps.Power_Q_Max : ps.Speed_Max;
    const double act = ps.data_Point_Ky_out[code] * actuator_scale / Full_Scale;
    const double act_mark = ps.data_Point_Ky_out[mark] * actuator_scale / Full_Scale;

    QLabel* const floating[] = {widgets.label5,  widgets.label3,  widgets.label7,
                                widgets.label15, widgets.label20, widgets.label22};
    for (QLabel* label : floating) {
        label->hide();
    }
    // Window coordinates as they are, without the plot's offset inside the window.
    const int32_t x = wrapping_add(ps.shift_x, position(ps.mouseX_G));
    const int32_t y = wrapping_add(ps.shift_y, position(ps.mouseY_G));
    for (int row = 0; row < 6; ++row) {
        place(floating[row], x, wrapping_add(y, 24 * row));
    }

    const double error = ps.data_Point_Kx_out[code];
    set_label_text(widgets.label5,
                   formatNumber(sign_text(error, lang.error_negative, lang.error_other), error));
    set_label_text(widgets.label3, formatNumber(mode.set_percent, code_percent));
    set_text_colour(widgets.label3, mode.set_colour);
    set_label_text(widgets.label7, formatNumber(mode.actuator, act));
    set_text_colour(widgets.label7, mode.actuator_colour);
    const double output = ps.data_Point_Kz_out[code];
    set_label_text(widgets.label15, formatNumber(sign_text(output, lang.output_negative,
                                                           lang.output_other),
                                                 output));
    set_label_text(widgets.label20, formatNumber(mode.characteristic, ps.data_Point_Out[code]));
    set_label_text(widgets.label22, formatNumber(lang.noise, ps.data_Point_Control_Error[code]));

    set_label_text(widgets.label17,
                   formatNumber(mode_q ? lang.set_percent_q_mode : lang.set_percent_v_mode,
                                mark_percent));
    set_text_colour(widgets.label17, mode.set_colour);
    set_label_text(widgets.label18, formatNumber(mode.actuator, act_mark));
    set_text_colour(widgets.label18, mode.actuator_colour);
    set_label_text(widgets.label8, formatNumber(lang.scale, ps.Scale_M));
    set_label_text(widgets.label21, lang.noise_caption);
    set_button_text(widgets.button1, lang.export_button);
    set_check_box_text(widgets.checkBox2, lang.error_box);
    set_check_box_text(widgets.checkBox6, lang.language_box);
    set_check_box_text(widgets.checkBox8, lang.output_box);
    set_check_box_text(widgets.checkBox3, mode.actuator_box);
    set_check_box_text(widgets.checkBox4, mode.set_box);

    for (QLabel* label : floating) {
        label->show();
    }

    set_label_text(widgets.label16, formatNumber(QStringLiteral("N: {0:F0}"), code));
    if (ps.n4_Sign) {
        widgets.textBox1->setText(
            formatNumber(QStringLiteral("{0:E3}"), ps.data_Point_Control_Error[mark]));
    }
    ps.i_mouse = 0;
}
