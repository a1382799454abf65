#pragma once
#include "model/process_state.h"

namespace dc::model {

// The base-code guard: a base code Limit_Out at either end leaves the controller nothing to
// move, so a call saturates at once and changes nothing. NaN passes.
inline bool controller_acts(double Limit_Out) { return !(Limit_Out <= 0 || Limit_Out >= Full_Scale); }

// One sampling step of the diameter controller. Its memory and settings live in the
// state; Sign is set to 1 when the step saturated. The result is the scaled correction
// in code units that the caller adds to Limit_Out. The sweep's SIMD kernel
// (fast_sweep_lanes.cpp) repeats these steps lane by lane, as closed_loop.h says.
double pid_Controller(ProcessState& ps, double setPoint, double processValue, uint32_t& Sign);

}  // namespace dc::model
