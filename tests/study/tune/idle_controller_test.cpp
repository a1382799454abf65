// The figure behind the idle-controller rule, on a real computation: a gain too weak to move
// a code leaves the time response on one code, and such a loop looks perfect on width.
#include <gtest/gtest.h>

#include <memory>

#include "design_support.h"
#include "study/metrics.h"
#include "study/point_study.h"

using dc::study::compute_metrics;
using dc::study::compute_point;
using dc::study::FieldSetting;
using dc::study::Metric;
using dc::study::Metrics;

using dc::model::Field;
using dc::model::ProcessState;

namespace {

Metrics computed(const ProcessState& base, const std::vector<FieldSetting>& gains)
{
    auto scratch = std::make_unique<ProcessState>();
    compute_point(base, gains, *scratch);
    return compute_metrics(*scratch);
}

TEST(IdleController, AGainTooWeakToMoveACodeLeavesTheResponseOnOneCode)
{
    // P 2 alone turns the set's few hundredths of a millimetre of error into a few hundredths
    // of a code: the loop never leaves its base code, no index saturates, and every amplitude
    // of exactly 0 falls back down to the start diameter.
    auto base = v_actuated_base();
    const Metrics weak = computed(*base, {{Field::P_Factor, 2}, {Field::I_Factor, 0}, {Field::D_Factor, 0}});
    EXPECT_EQ(weak[Metric::response_moved], 0);
    EXPECT_EQ(weak[Metric::stable_width], 4096);
    EXPECT_EQ(weak[Metric::noise_at_mark], base->D_Ext_Last);

    const Metrics tuned = computed(*base, {});  // P 20, I 100, D 10
    EXPECT_EQ(tuned[Metric::response_moved], 1);
    EXPECT_EQ(tuned[Metric::mark_in_range], 1);
    EXPECT_LT(tuned[Metric::stable_width], 4096);
    EXPECT_LT(tuned[Metric::noise_at_mark], 0.01);
}

}  // namespace
