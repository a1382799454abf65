#pragma once
#include "model/process_state.h"

// The model computation with the sweep's set indexes run side by side, in SIMD lanes and on
// up to `threads` threads (the calling thread included; more than the processors available
// count as all of them). Same results as Search_Node_Mesh_Reference, bit for bit, in every
// array and every field it leaves behind; the caller's thread waits until all is done.
bool Search_Node_Mesh_Fast(ProcessState& ps, unsigned threads);

// Threads the computation uses when asked for no particular number: every processor this
// process may run on.
unsigned fast_sweep_default_threads();
