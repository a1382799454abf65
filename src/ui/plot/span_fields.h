#pragma once
// The span fields of the curve column (and the error text of textBox1), from the stored
// plot ranges.

#include <QString>

#include "ui/plot/redraw_result.h"

namespace dc::model {
struct ProcessState;
}

namespace dc::plot {

// textBox2, textBox4, textBox8 and textBox5; textBox1 too when the response cannot be drawn.
SpanTexts span_fields(const dc::model::ProcessState& ps);

// label19: the controller output in percent.
QString controller_output_label(const dc::model::ProcessState& ps);

}  // namespace dc::plot
