#pragma once
// What the tuning needs from one finished computation. The definitions are those of the
// studies' metrics of the same names.

#include "model/process_state.h"

struct PointMetrics {
    double stable_width = 0;     // codes: End_Mark - Begin_Mark + 1, 0 when the range is empty
    bool mark_in_range = false;  // Begin_Mark <= Mark <= End_Mark
    // The controller saturated at the operating point. Mark 0 counts as saturated: set
    // index 0 has actuator code 0, at which the controller saturates at once.
    bool mark_saturated = true;
    double noise_at_mark = 0;  // mm, peak to peak; NaN where the operating point saturated
    // The time response applies more than one code: the controller acts at the operating
    // point. (The plant has no dynamics, so one diameter throughout means one code.)
    bool response_moved = false;
};

// The metrics of `ps` right after a computation has run on it.
PointMetrics point_metrics(const ProcessState& ps);
