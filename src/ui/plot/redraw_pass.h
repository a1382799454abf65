#pragma once
// The redraw pass of the plot, run by the timer tick when a redraw is due.

struct PlotWidgets;
struct ProcessState;

// Range scan (only when Redraw_Sign is set), cursor readout (only when i_mouse is set),
// controller output label, the picture handed to widgets.show_image, span fields.
// Needs w2_tmp and h2_tmp > 0.
void redraw_pass(ProcessState& ps, PlotWidgets& widgets);
