#pragma once
#include "model/process_state.h"

namespace dc::model {

// The model computation with the sweep's set indexes run side by side, in SIMD lanes and on
// up to `threads` threads (the calling thread included; more than the processors available
// count as all of them). Same results as Search_Node_Mesh_Reference, bit for bit, in every
// array and every field it leaves behind; the caller's thread waits until all is done.
//
// It works on the record it is given and on nothing else that another computation uses: any
// number of threads may each run computations on records of their own at the same time. The
// helpers of a multi-threaded computation are the calling thread's own (fast_sweep_pool.h).
bool Search_Node_Mesh_Fast(ProcessState& ps, unsigned threads);

// Threads the computation uses when asked for no particular number: every processor this
// process may run on.
unsigned fast_sweep_default_threads();

}  // namespace dc::model
