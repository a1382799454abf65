#include "ui/plot/span_fields.h"

#include <QLabel>
#include <QLineEdit>

#include "model/process_state.h"
#include "ui/format/number_format.h"
#include "ui/plot/plot_widgets.h"
#include "ui/plot/widget_texts.h"

void span_fields(const ProcessState& ps, PlotWidgets& widgets)
{
    const QString span_format = QStringLiteral("{0:E5}");
    // textBox2 and textBox4 keep the English error text in both languages.
    const QString error_english = QStringLiteral("Error: {0:E0}");

    widgets.textBox2->setText(ps.n1_Sign ? formatNumber(span_format, ps.max_n1 - ps.min_n1)
                                         : formatNumber(error_english, 0.0));
    // The actuator's span in codes, shown as line speed in either mode.
    widgets.textBox4->setText(
        ps.n2_Sign ? formatNumber(span_format, (ps.max_n2 - ps.min_n2) * ps.Speed_Max / Full_Scale)
                   : formatNumber(error_english, 0.0));
    widgets.textBox8->setText(formatNumber(span_format, ps.Power_Q_Max * 60));
    if (ps.n4_Sign) {
        // The difference itself, not the span raised to 0.1 for the drawing.
        widgets.textBox5->setText(formatNumber(span_format, ps.max_n4 - ps.min_n4));
        return;
    }
    const bool chinese = (ps.Select_Graph & Lang_Cn) != 0;
    widgets.textBox1->setText(formatNumber(
        chinese ? QStringLiteral("错误:{0:E0}") : QStringLiteral("Error:{0:E0}"), 0.0));
    widgets.textBox5->setText(formatNumber(
        chinese ? QStringLiteral("错误: {0:E0}") : QStringLiteral("Error: {0:E0}"), 0.0));
}

void controller_output_label(const ProcessState& ps, PlotWidgets& widgets)
{
    set_label_text(widgets.label19, formatNumber(QStringLiteral("%: {0:F1}"), ps.Free_Control));
}
