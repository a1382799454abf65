#pragma once
#include "model/computation_inputs.h"
#include "model/process_state.h"

namespace dc::model {

// First stage of the computation: from the nominal plant, the actuator code of every set
// index (data_Point_Ky_out), the diameter error left by whole codes (data_Point_Kx_out)
// and the diameter characteristic at the operating point (data_Point_Out).
void steady_state_characteristics(ProcessState& ps);

// The three arrays the stage fills.
struct SteadyStateArrays {
    double* Kx_out;
    double* Ky_out;
    double* Out;
};
SteadyStateArrays steady_state_arrays(ProcessState& ps);

// The stage for the indexes [begin, end) only: both loops over the range, the second one
// from index 1 on; element 0 of Out is left to the caller (it copies element 1). Each index
// depends on nothing but the parameters among the inputs, so ranges can be done in any order and on any
// thread.
void steady_state_range(const ComputationInputs& in, const SteadyStateArrays& out, int begin, int end);

}  // namespace dc::model
