#pragma once
// The redraw pass of the plot, run by the timer tick when a redraw is due.

#include "ui/plot/redraw_result.h"

namespace dc::model {
struct ProcessState;
}

namespace dc::plot {

// Range scan (only when Redraw_Sign is set), cursor readout (only when i_mouse is set),
// controller output label, the picture, span fields. Changes only the state's plot ranges,
// requests and readout fields; what the window shows comes back as the result.
// Needs w2_tmp and h2_tmp > 0.
RedrawResult redraw_pass(dc::model::ProcessState& ps);

}  // namespace dc::plot
