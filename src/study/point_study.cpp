#include "study/point_study.h"

#include "model/fast_sweep.h"
#include "study/field_values.h"

namespace dc::study {

using dc::model::ProcessState;
using dc::model::Search_Node_Mesh_Fast;

void compute_point(const ProcessState& base, const std::vector<FieldSetting>& settings, ProcessState& scratch)
{
    scratch = base;
    apply_field_settings(scratch, settings);
    scratch.Redraw_Sign = false;  // a pending redraw would refuse the computation
    // One thread: the points themselves are what runs in parallel.
    Search_Node_Mesh_Fast(scratch, 1);
}

}  // namespace dc::study
