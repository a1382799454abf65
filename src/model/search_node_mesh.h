#pragma once
#include "model/process_state.h"

namespace dc::model {

// The model computation: steady-state characteristics, the closed-loop sweep over every
// set index, the stable range and the time response at the operating point. Returns
// false, touching nothing, when a full redraw is still pending (Redraw_Sign); true when
// it ran (the caller then enables the export).
bool Search_Node_Mesh(ProcessState& ps);

}  // namespace dc::model
