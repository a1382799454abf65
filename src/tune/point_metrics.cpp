/*
 * Reads the metrics off a computed state; saturation is settled first because the noise depends on
 * it.
 */
#include "tune/point_metrics.h"

#include <cmath>

PointMetrics point_metrics(const ProcessState& ps)
{
    PointMetrics m;
    const int begin = ps.Begin_Mark;
    const int end = ps.End_Mark;
    const int mark = static_cast<int>(ps.Mark);
    // Both ends count: a range from 100 to 100 is 1 wide.
    m.stable_width = end >= begin ? end - begin + 1 : 0;
    m.mark_in_range = begin <= mark && mark <= end;
    // Element 0 holds the start diameter, not a noise.
    m.mark_saturated = mark < 1 || ps.data_Point_Control_Error[mark] < 0;
    m.noise_at_mark = m.mark_saturated ? std::nan("") : ps.data_Point_Control_Error[mark];
    const double* response = ps.data_Point_Kz_out;
    // Stops at the first difference; a NaN equals nothing, so it counts as movement.
    for (int step = 2; step <= Full_Scale && !m.response_moved; ++step) {
        m.response_moved = !(response[step] == response[1]);
    }
    return m;
}
