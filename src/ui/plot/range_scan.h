#pragma once
// Plot ranges of the four drawable arrays: extremes, span and whether the span can be used.

namespace dc::model {
struct ProcessState;
}

namespace dc::plot {

// Clears Redraw_Sign and stores max_nK, min_nK, nK_Scale and nK_Sign for the arrays
// data_Point_Kx_out (1), data_Point_Ky_out (2), data_Point_Kz_out (4) and data_Point_Out (5).
void range_scan(dc::model::ProcessState& ps);

}  // namespace dc::plot
