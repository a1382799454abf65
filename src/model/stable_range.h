#pragma once
#include "model/process_state.h"

namespace dc::model {

// Begin_Mark and End_Mark from data_Point_Control_Error: the run of set indexes without a
// saturation mark (a negative element) that reaches across the middle of the scale.
void find_stable_range(ProcessState& ps);

}  // namespace dc::model
