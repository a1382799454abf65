// A design on the real computation whose worst corner is known beforehand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "design_support.h"
#include "tune/local_evaluator.h"
#include "tune/robust_summary.h"

namespace {

TEST(RobustWorstCorner, FastLineAndWeakExtruderSaturateTheOperatingPoint)
{
    // A line 22 % faster and an extruder 22 % weaker than the boxes say make the product
    // thinner than the nominal model everywhere: the controller has to slow the line far
    // below the base code and runs into the bottom of the range. The corner with the speed
    // deviation up and the output deviation down (corner 1: bit 0 set, bit 1 clear) is the
    // only one where even the operating point saturates. Its opposite corner (2: both at 0)
    // is the plant the base codes are made for, and the widest.
    auto base = v_actuated_base();
    base->Speed_Max_Err = 11;
    base->Power_Q_Max_Err = -11;
    const RobustDesign design = design_of(*base, corners({{Field::Speed_Max_Err, 11}, {Field::Power_Q_Max_Err, 11}}));
    ASSERT_EQ(design.points.size(), 5u);
    ASSERT_EQ(design_point_text(design, 2), "Speed_Max_Err=22 Power_Q_Max_Err=-22");

    const std::vector<PointMetrics> m = make_local_evaluator(2, 4)(*base, design.points);
    ASSERT_EQ(m.size(), 5u);
    std::vector<double> width;
    std::vector<double> noise;
    for (size_t i = 0; i < m.size(); ++i) {
        EXPECT_EQ(m[i].mark_saturated, i == 2) << i;
        EXPECT_EQ(m[i].mark_in_range, i != 2) << i;
        width.push_back(m[i].stable_width);
        noise.push_back(m[i].noise_at_mark);
    }
    const MetricSummary w = summarize(width, WorstCase::Lowest);
    EXPECT_EQ(w.worst_index, 2u);
    EXPECT_EQ(w.worst, 0);  // both halves of the scale saturate next to the middle
    EXPECT_GT(w.nominal, 3000);
    const MetricSummary n = summarize(noise, WorstCase::Highest);
    EXPECT_EQ(n.worst_index, 2u);
    EXPECT_TRUE(std::isnan(n.worst));
    EXPECT_FALSE(std::isnan(n.nominal));
    for (size_t i = 0; i < width.size(); ++i) {
        if (i != 3) {
            EXPECT_GT(width[3], width[i]) << i;
        }
    }
}

}  // namespace
