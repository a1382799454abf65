// Nominal, worst case and nearest-rank percentiles of one metric over a design.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "study/tune/robust_summary.h"
#include "support/nonfinite_values.h"

using dc::tune::MetricSummary;
using dc::tune::summarize;

using dc::study::WorstCase;

namespace {

// The values in point order, the nominal one first, and the three percentiles expected of them.
struct PercentileCase {
    std::vector<double> values;
    double p5;
    double p50;
    double p95;
};

// The rank is the percentage of the count, rounded up, and the result is one of the values, never
// a blend of two. For 9 values, 0.45, 4.5 and 8.55 become ranks 1, 5 and 9.
TEST(RobustSummary, PercentilesAreNearestRank)
{
    std::vector<double> one_to_twenty;
    // Filled downwards, so the percentiles come out right only if the values are sorted first.
    for (int i = 20; i >= 1; --i) {
        one_to_twenty.push_back(i);
    }
    const PercentileCase cases[] = {
        {{7}, 7, 7, 7},
        {{5, 1, 4, 2, 3}, 1, 3, 5},              // ranks 1, 3, 5 of 5
        {{9, 1, 3, 5, 7, 2, 4, 6, 8}, 1, 5, 9},  // the corners design's 9: ranks 1, 5, 9
        {one_to_twenty, 1, 10, 19},              // ranks 1, 10, 19 of 20
        {{2, 2, 1, 1}, 1, 1, 2},                 // ranks 1, 2, 4 of 4
    };
    for (const PercentileCase& c : cases) {
        const MetricSummary s = summarize(c.values, WorstCase::Lowest);
        EXPECT_EQ(s.p5, c.p5);
        EXPECT_EQ(s.p50, c.p50);
        EXPECT_EQ(s.p95, c.p95);
        // Nominal is the value at index 0 as passed in: 20 for the descending list, whose p5 is 1.
        EXPECT_EQ(s.nominal, c.values[0]);
    }
}

TEST(RobustSummary, WorstFollowsTheDirectionAndNamesTheFirstPointWithIt)
{
    const std::vector<double> v = {3, 1, 5, -6, 1, 5};
    const MetricSummary lowest = summarize(v, WorstCase::Lowest);
    EXPECT_EQ(lowest.worst, -6);
    EXPECT_EQ(lowest.worst_index, 3u);
    const MetricSummary highest = summarize(v, WorstCase::Highest);
    EXPECT_EQ(highest.worst, 5);
    // The 5 stands at index 2 and again at 5; the first one is named.
    EXPECT_EQ(highest.worst_index, 2u);
    const MetricSummary magnitude =
        summarize(std::vector<double>{0.5, -2, 1.5, 2}, WorstCase::Largest_Magnitude);
    // -2 and 2 are equally large, so the first is taken, and it is reported with its sign.
    EXPECT_EQ(magnitude.worst, -2);
    EXPECT_EQ(magnitude.worst_index, 1u);
    // Without a bad direction there is no worst point, yet the percentiles are still computed:
    // sorted, v is -6, 1, 1, 3, 5, 5, and rank 3 is 1.
    const MetricSummary none = summarize(v, WorstCase::None);
    EXPECT_FALSE(none.worst_index.has_value());
    EXPECT_TRUE(std::isnan(none.worst));
    EXPECT_EQ(none.p50, 1);
}

TEST(RobustSummary, NotANumberIsTheWorstValueThereIs)
{
    // Noise where the operating point saturated.
    const std::vector<double> noise = {0.002, 0.001, nan_value, 0.004, nan_value};
    const MetricSummary s = summarize(noise, WorstCase::Highest);
    EXPECT_TRUE(std::isnan(s.worst));
    EXPECT_EQ(s.worst_index, 2u);
    EXPECT_EQ(s.undefined_count, 2u);
    EXPECT_EQ(s.p5, 0.001);
    EXPECT_EQ(s.p50, 0.004);  // rank 3 of 0.001, 0.002, 0.004, nan_value, nan_value
    // Where higher is worse NaN sorts to the top, and rank 5 of 5 falls on one.
    EXPECT_TRUE(std::isnan(s.p95));
    // Where lower is worse, nan_value sorts below every number.
    const MetricSummary low = summarize(std::vector<double>{10, nan_value, 30, 20}, WorstCase::Lowest);
    EXPECT_TRUE(std::isnan(low.p5));
    EXPECT_EQ(low.p50, 10);  // rank 2 of nan_value, 10, 20, 30
    EXPECT_EQ(low.worst_index, 1u);
}

TEST(RobustSummary, CountsThePlantsThatShareTheWorstCase)
{
    // Several plants can tie for the worst: first is the index of the earliest, count says how
    // many there are.
    struct Case {
        std::vector<double> values;
        WorstCase direction;
        double worst;
        size_t first;
        size_t count;
    };
    const Case cases[] = {
        {{4083, 4080, 4081, 4080, 4080}, WorstCase::Lowest, 4080, 1, 3},
        {{19, 28, 16, 28}, WorstCase::Highest, 28, 1, 2},
        {{7, 7, 7}, WorstCase::Highest, 7, 0, 3},
        // By magnitude: an offset of -0.2 and one of +0.2 are equally bad.
        {{0.1, -0.2, 0.2, 0.05}, WorstCase::Largest_Magnitude, -0.2, 1, 2},
        // Settling that never happens (nan_value) is the worst, shared by the plants without it.
        {{19, nan_value, 28, nan_value}, WorstCase::Highest, nan_value, 1, 2},
    };
    for (const Case& c : cases) {
        const MetricSummary s = summarize(c.values, c.direction);
        // Has to stop the test here, since reading an empty optional on the next line would be
        // undefined.
        ASSERT_TRUE(s.worst_index.has_value());
        EXPECT_EQ(*s.worst_index, c.first);
        EXPECT_EQ(s.worst_count, c.count);
        // NaN compares unequal to itself, so this expectation needs its own check.
        if (std::isnan(c.worst)) {
            EXPECT_TRUE(std::isnan(s.worst));
        } else {
            EXPECT_EQ(s.worst, c.worst);
        }
    }
    // The count is 0 here, in step with the missing worst_index.
    EXPECT_EQ(summarize(std::vector<double>{1, 2}, WorstCase::None).worst_count, 0u);
}

}  // namespace
