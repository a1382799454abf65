#pragma once
#include "model/process_state.h"

// First stage of the computation: from the nominal plant, the actuator code of every set
// index (data_Point_Ky_out), the diameter error left by whole codes (data_Point_Kx_out)
// and the diameter characteristic at the operating point (data_Point_Out).
void steady_state_characteristics(ProcessState& ps);

// What the stage reads of the record, as a plain value, and the three arrays it fills.
struct SteadyStateInputs {
    bool mode_q = false;
    double D_Ext = 0;
    double D_Int = 0;
    double Speed_Max = 0;
    double Power_Q_Max = 0;
    double Mark = 0;
};
SteadyStateInputs steady_state_inputs(const ProcessState& ps);

struct SteadyStateArrays {
    double* Kx_out;
    double* Ky_out;
    double* Out;
};
SteadyStateArrays steady_state_arrays(ProcessState& ps);

// The stage for the indexes [begin, end) only: both loops over the range, the second one
// from index 1 on; element 0 of Out is left to the caller (it copies element 1). Each index
// depends on nothing but the inputs, so ranges can be done in any order and on any thread.
void steady_state_range(const SteadyStateInputs& in, const SteadyStateArrays& out, int begin, int end);
