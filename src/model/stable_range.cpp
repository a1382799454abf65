/*
 * Scans outward from the middle of the scale, so only the nearest mark on either side counts.
 */
#include "model/stable_range.h"

namespace dc::model {

void find_stable_range(ProcessState& ps)
{
    const double* marks = ps.data_Point_Control_Error;
    ps.End_Mark = Full_Scale;
    // A mark at 2049 gives End_Mark 2048.
    for (int k = 2049; k <= Full_Scale; ++k) {
        if (marks[k] < 0) {
            ps.End_Mark = k - 1;
            break;
        }
    }
    ps.Begin_Mark = 0;
    for (int k = 2048; k >= 1; --k) {
        if (marks[k] < 0) {
            ps.Begin_Mark = k + 1;
            break;
        }
    }
}

}  // namespace dc::model
