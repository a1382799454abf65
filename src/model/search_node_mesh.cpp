/*
 * Runs the computation through the fast sweep with its default thread count.
 */
#include "model/search_node_mesh.h"

#include "model/fast_sweep.h"

namespace dc::model {

bool Search_Node_Mesh(ProcessState& ps) { return Search_Node_Mesh_Fast(ps, fast_sweep_default_threads()); }

}  // namespace dc::model
