#pragma once
// The operating point's time response on its own, without the sweep over every set index: what
// a fit to a recorded response evaluates thousands of times. The response needs, of the whole
// computation, only the preparation and the base code at Mark (the steady-state stage at that
// one index); the sweep never feeds it, so this gives the same bits as the whole computation.
#include "model/process_state.h"

namespace dc::model {

// Runs on `ps` the preparation, the steady-state stage at Mark and the time response with the
// end effects, in the whole computation's order. Afterwards these hold what Search_Node_Mesh
// leaves: data_Point_Kz_out, the carried values D_Ext_Last, sumError and pid_out_msk,
// data_Point_Kx_out and data_Point_Ky_out at Mark, the plant values, the controller's limits and terms,
// Run_Calc, i_mouse and Redraw_Sign. Not computed: the other indexes of the steady-state arrays, the sweep's
// marks (data_Point_Control_Error is left all 0), the stable range, and Free_Control where the time response
// made no controller call that passed the base-code guard (it then keeps its value, where the whole
// computation takes the sweep's last call).
//
// With `codes`, the actuator code applied at each step 1..4095 goes to codes[1..4095]; element 0,
// the start, has none and is set to NaN. Returns false, touching nothing, when a redraw is
// pending (Redraw_Sign), as the whole computation does.
bool compute_time_response(ProcessState& ps, double* codes = nullptr);

}  // namespace dc::model
