// What the tuning reads from a real computation.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "design_support.h"
#include "model/fast_sweep.h"
#include "model/parameter_edit.h"
#include "tune/point_metrics.h"

namespace {

PointMetrics computed(ProcessState& ps)
{
    ps.Redraw_Sign = false;
    Search_Node_Mesh_Fast(ps, fast_sweep_default_threads());
    return point_metrics(ps);
}

TEST(PointMetrics, AGainTooWeakToMoveACodeLeavesTheResponseOnOneCode)
{
    // P 2 alone turns the set's few hundredths of a millimetre of error into a few hundredths
    // of a code: the loop never leaves its base code, no index saturates, and every amplitude
    // of exactly 0 falls back down to the start diameter.
    auto weak = v_actuated_base();
    apply_box_value(*weak, Field::P_Factor, 2);
    apply_box_value(*weak, Field::I_Factor, 0);
    apply_box_value(*weak, Field::D_Factor, 0);
    const double start_diameter = weak->D_Ext_Last;
    const PointMetrics w = computed(*weak);
    EXPECT_FALSE(w.response_moved);
    EXPECT_EQ(w.stable_width, 4096);
    EXPECT_EQ(w.noise_at_mark, start_diameter);

    auto tuned = v_actuated_base();  // P 20, I 100, D 10
    const PointMetrics t = computed(*tuned);
    EXPECT_TRUE(t.response_moved);
    EXPECT_TRUE(t.mark_in_range);
    EXPECT_FALSE(t.mark_saturated);
    EXPECT_EQ(t.stable_width, tuned->End_Mark - tuned->Begin_Mark + 1);
    EXPECT_EQ(t.noise_at_mark, tuned->data_Point_Control_Error[tuned->Mark]);
    EXPECT_LT(t.noise_at_mark, 0.01);
}

}  // namespace
