#pragma once
// The span fields of the curve column (and the error text of textBox1), from the stored
// plot ranges.

struct PlotWidgets;
struct ProcessState;

// Writes textBox2, textBox4, textBox8 and textBox5 in this order; textBox1 gets the error
// text just before textBox5 when the response cannot be drawn.
void span_fields(const ProcessState& ps, PlotWidgets& widgets);

// label19: the controller output in percent.
void controller_output_label(const ProcessState& ps, PlotWidgets& widgets);
