#include "model/time_response.h"

#include <algorithm>
#include <limits>

#include "model/closed_loop.h"
#include "model/steady_state.h"

namespace dc::model {

bool compute_time_response(ProcessState& ps, double* codes)
{
    if (ps.Redraw_Sign) {
        return false;
    }
    // As in the whole computation, the preparation and the steady-state stage touch disjoint
    // fields, and every index of the latter depends on the parameters alone.
    const ComputationInputs in = prepare_closed_loop(ps);
    const int mark = static_cast<int>(std::min<uint32_t>(ps.Mark, Full_Scale));
    steady_state_range(in, steady_state_arrays(ps), mark, mark + 1);
    if (codes != nullptr) {
        codes[0] = std::numeric_limits<double>::quiet_NaN();
    }
    time_response_and_finish(ps, in, codes);
    return true;
}

}  // namespace dc::model
