#include "ui/plot/span_fields.h"

#include "model/process_state.h"
#include "ui/format/number_format.h"
#include "ui/texts/window_texts.h"

namespace dc::plot {

using dc::texts::fixed_texts;
using dc::texts::language_texts;
using dc::texts::LanguageTexts;

using dc::format::format_number;

using dc::model::Full_Scale;
using dc::model::Lang_Cn;
using dc::model::ProcessState;

SpanTexts span_fields(const ProcessState& ps)
{
    const QString& span_format = fixed_texts().span;
    const LanguageTexts& lang = language_texts((ps.Select_Graph & Lang_Cn) != 0);
    // textBox2 and textBox4 keep the English error text in both languages.
    const QString& error_english = language_texts(false).span_error;

    SpanTexts t;
    t.textBox2 =
        ps.n1_Sign ? format_number(span_format, ps.max_n1 - ps.min_n1) : format_number(error_english, 0.0);
    // The actuator's span in codes, shown as line speed in either mode.
    t.textBox4 = ps.n2_Sign ? format_number(span_format, (ps.max_n2 - ps.min_n2) * ps.Speed_Max / Full_Scale)
                            : format_number(error_english, 0.0);
    t.textBox8 = format_number(span_format, ps.Power_Q_Max * 60);
    if (ps.n4_Sign) {
        // The difference itself, not the span raised to 0.1 for the drawing.
        t.textBox5 = format_number(span_format, ps.max_n4 - ps.min_n4);
    } else {
        t.textBox1 = format_number(lang.noise_error, 0.0);
        t.textBox5 = format_number(lang.span_error, 0.0);
    }
    return t;
}

QString controller_output_label(const ProcessState& ps)
{
    return format_number(fixed_texts().controller_output, ps.Free_Control);
}

}  // namespace dc::plot
