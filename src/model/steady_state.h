#pragma once
#include "model/process_state.h"

// First stage of the computation: from the nominal plant, the actuator code of every set
// index (data_Point_Ky_out), the diameter error left by whole codes (data_Point_Kx_out)
// and the diameter characteristic at the operating point (data_Point_Out).
void steady_state_characteristics(ProcessState& ps);
