#pragma once
#include "model/process_state.h"

namespace dc::model {

// The straightforward computation, one set index after the other; the reference that every
// faster implementation must match bit for bit. Same contract as Search_Node_Mesh. It lives
// in its own library, which only the tests and the benchmarks link.
bool Search_Node_Mesh_Reference(ProcessState& ps);

}  // namespace dc::model
