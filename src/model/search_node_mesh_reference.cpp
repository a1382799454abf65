/*
 * Runs the stages in a fixed order, with the set indexes strictly one after the other, and leaves
 * all results in the state.
 */
#include "model/search_node_mesh_reference.h"

#include "model/closed_loop.h"
#include "model/stable_range.h"
#include "model/steady_state.h"

namespace dc::model {

bool Search_Node_Mesh_Reference(ProcessState& ps)
{
    if (ps.Redraw_Sign) {
        return false;
    }
    steady_state_characteristics(ps);
    const ComputationInputs in = prepare_closed_loop(ps);
    for (int k = 1; k <= Full_Scale; ++k) {
        double amplitude = run_set_index(ps, in, k).amplitude;
        // An amplitude of 0 takes over the element before it, so the loop must run upward.
        if (amplitude == 0) {
            amplitude = ps.data_Point_Control_Error[k - 1];
        }
        ps.data_Point_Control_Error[k] = amplitude;
    }
    find_stable_range(ps);
    time_response_and_finish(ps, in);
    return true;
}

}  // namespace dc::model
