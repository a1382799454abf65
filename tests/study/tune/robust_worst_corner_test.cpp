// A design on the real computation whose worst corner is known beforehand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "design_support.h"
#include "study/point_study.h"
#include "study/tune/robust_summary.h"

using dc::tune::design_point_text;
using dc::tune::MetricSummary;
using dc::tune::RobustDesign;
using dc::tune::summarize;

using dc::study::BatchEngine;
using dc::study::compute_points;
using dc::study::Metric;
using dc::study::metric_info;
using dc::study::PointResults;

using dc::model::Field;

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
    const RobustDesign design =
        design_of(*base, corners({{Field::Speed_Max_Err, 11}, {Field::Power_Q_Max_Err, 11}}));
    ASSERT_EQ(design.points.size(), 5u);
    ASSERT_EQ(design_point_text(design, 2), "Speed_Max_Err=22 Power_Q_Max_Err=-22");

    BatchEngine engine(2);
    const PointResults r =
        compute_points(engine, *base, design.points.size(), [&](size_t i) { return design.points[i]; });
    ASSERT_EQ(r.done_count, 5u);
    std::vector<double> width;
    std::vector<double> noise;
    for (size_t i = 0; i < r.metrics.size(); ++i) {
        EXPECT_EQ(std::isnan(r.metrics[i][Metric::noise_at_mark]), i == 2) << i;
        EXPECT_EQ(r.metrics[i][Metric::mark_in_range], i == 2 ? 0 : 1) << i;
        width.push_back(r.metrics[i][Metric::stable_width]);
        noise.push_back(r.metrics[i][Metric::noise_at_mark]);
    }
    const MetricSummary w = summarize(width, metric_info(Metric::stable_width).worst);
    EXPECT_EQ(w.worst_index, 2u);
    EXPECT_EQ(w.worst, 0);  // both halves of the scale saturate next to the middle
    EXPECT_GT(w.nominal, 3000);
    const MetricSummary n = summarize(noise, metric_info(Metric::noise_at_mark).worst);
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
