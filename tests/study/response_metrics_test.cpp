// The metrics of the time response and of the loop's own oscillation, on made-up results
// (a constant offset, a slow ramp, a limit cycle of one code, a response that never enters
// the band, an overshoot) and on a real computation (the diameter step of one code).

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "model/search_node_mesh.h"
#include "study/metrics.h"
#include "support/model_sets.h"

using dc::study::compute_metrics;
using dc::study::Metric;
using dc::study::MetricOptions;
using dc::study::Metrics;
using dc::study::raw_oscillation;

using dc::model::Full_Scale;
using dc::model::ProcessState;
using dc::model::Search_Node_Mesh;

namespace {

constexpr double Target = 3.6;
constexpr double Band = 0.036;  // 1 % of the target
const double NaN = std::nan("");

struct ResponseCase {
    const char* name;
    std::function<double(int)> diameter;  // of step 1..4095
    double final_offset;
    double overshoot;
    double settling_step;  // NaN: never
    double max_deviation;
};

class ResponseFigures : public testing::TestWithParam<ResponseCase> {};

TEST_P(ResponseFigures, FollowFromTheResponse)
{
    const ResponseCase& c = GetParam();
    auto ps = std::make_unique<ProcessState>();
    ps->D_Ext = Target;
    ps->data_Point_Kz_out[0] = 9;  // the carried start diameter is not part of the response
    double iae = 0;
    for (int s = 1; s <= Full_Scale; ++s) {
        ps->data_Point_Kz_out[s] = c.diameter(s);
        iae += std::fabs(c.diameter(s) - Target);
    }
    const Metrics m = compute_metrics(*ps);
    EXPECT_NEAR(m[Metric::final_offset], c.final_offset, 1e-12);
    EXPECT_NEAR(m[Metric::overshoot], c.overshoot, 1e-12);
    EXPECT_NEAR(m[Metric::max_deviation], c.max_deviation, 1e-12);
    EXPECT_NEAR(m[Metric::iae], iae, 1e-9 * iae);
    if (std::isnan(c.settling_step)) {
        EXPECT_TRUE(std::isnan(m[Metric::settling_step])) << m[Metric::settling_step];
    } else {
        EXPECT_EQ(m[Metric::settling_step], c.settling_step);
    }
}

// Below the target until step 1023, then up in a straight line to it at step 2047: still
// moving where the sweep measures its noise.
double slow_ramp(int s)
{
    if (s < 1024) {
        return Target - 0.1;
    }
    return s >= 2047 ? Target : Target - 0.1 * (2047 - s) / 1023.0;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResponseFigures,
    testing::Values(ResponseCase{"constant_offset", [](int) { return Target + 0.1; }, 0.1, 0, NaN, 0.1},
                    // Enters the band where 0.1 * (2047 - s) / 1023 <= 0.036: from step 1679.
                    ResponseCase{"slow_ramp_through_the_noise_window", slow_ramp, 0, 0, 1679, 0.1},
                    ResponseCase{"limit_cycle_of_one_code",
                                 [](int s) { return s % 2 == 1 ? Target + 0.0004 : Target - 0.0004; }, 0.0004,
                                 0.0004, 1, 0.0004},
                    ResponseCase{"never_enters_the_band",
                                 [](int s) { return Target - 0.1 + 0.05 * s / 4095.0; }, -0.05, 0, NaN,
                                 0.1 - 0.05 / 4095.0},
                    ResponseCase{"overshoots_then_settles",
                                 [](int s) {
                                     return s < 10 ? Target - 0.1 : s < 20 ? Target + 0.05 : Target;
                                 },
                                 0, 0.05, 20, 0.1},
                    ResponseCase{"starts_on_the_target_then_dips",
                                 [](int s) { return s == 5 ? Target - 0.01 : Target; }, 0, 0.01, 1, 0.01}),
    [](const testing::TestParamInfo<ResponseCase>& info) { return std::string(info.param.name); });

TEST(ResponseMetrics, TheBandIsTheUsersChoice)
{
    auto ps = std::make_unique<ProcessState>();
    ps->D_Ext = Target;
    for (int s = 1; s <= Full_Scale; ++s) {
        ps->data_Point_Kz_out[s] = s < 100 ? Target + 0.02 : Target + 0.002;
    }
    EXPECT_EQ(compute_metrics(*ps)[Metric::settling_step], 1);  // 0.02 is inside +-1 %
    MetricOptions narrow;
    narrow.band_percent = 0.1;  // +-0.0036 mm
    EXPECT_EQ(compute_metrics(*ps, narrow)[Metric::settling_step], 100);
    narrow.band_percent = 0.05;  // +-0.0018 mm: 0.002 stays outside
    EXPECT_TRUE(std::isnan(compute_metrics(*ps, narrow)[Metric::settling_step]));
}

// A sweep result as the computation stores it: a loop of +-1 code (0.0008 mm) everywhere,
// the operating point at 2048.
std::unique_ptr<ProcessState> swept()
{
    auto ps = std::make_unique<ProcessState>();
    ps->D_Ext = Target;
    ps->Mark = 2048;
    ps->Begin_Mark = 0;
    ps->End_Mark = 4095;
    ps->data_Point_Control_Error[0] = 3.6;  // the carried diameter
    for (int k = 1; k <= Full_Scale; ++k) {
        // Amplitudes differ from one set index to the next, as the set variable does.
        ps->data_Point_Control_Error[k] = 0.0008 + k * 1e-9;
    }
    return ps;
}

TEST(LoopOscillation, AnAmplitudeOfZeroIsZeroWhereTheWindowShowsTheIndexBelow)
{
    auto ps = swept();
    // At the operating point the loop rests on one code: the computation stores a copy of
    // the element below.
    ps->data_Point_Control_Error[2048] = ps->data_Point_Control_Error[2047];
    Metrics m = compute_metrics(*ps);
    EXPECT_EQ(m[Metric::oscillation_at_mark], 0);
    EXPECT_EQ(m[Metric::noise_at_mark], ps->data_Point_Control_Error[2047]);

    // At set index 1 a rest copies the carried diameter, which is no oscillation either.
    ps->data_Point_Control_Error[1] = 3.6;
    ps->data_Point_Control_Error[2] = 3.6;
    const auto oscillation = raw_oscillation(*ps);
    EXPECT_EQ(oscillation[1], 0);
    EXPECT_EQ(oscillation[2], 0);
    EXPECT_EQ(oscillation[3], ps->data_Point_Control_Error[3]);

    // A saturated operating point has none.
    ps->data_Point_Control_Error[2048] = -1;
    m = compute_metrics(*ps);
    EXPECT_TRUE(std::isnan(m[Metric::oscillation_at_mark]));
    EXPECT_TRUE(std::isnan(m[Metric::noise_at_mark]));
}

TEST(LoopOscillation, TheQuietRangeIsTheRunAroundMarkWithinTheTolerance)
{
    auto ps = swept();
    ps->data_Point_Control_Error[1500] = -1;   // saturated
    ps->data_Point_Control_Error[3000] = 0.5;  // a heavy oscillation inside the stable range
    ps->data_Point_Control_Error[3001] = 0.5;  // and a rest on one code right after it
    Metrics m = compute_metrics(*ps);          // the default tolerance: the band's width, 0.072 mm
    EXPECT_EQ(m[Metric::quiet_begin], 1501);
    EXPECT_EQ(m[Metric::quiet_end], 2999);
    EXPECT_EQ(m[Metric::quiet_width], 1499);
    EXPECT_EQ(m[Metric::stable_width], 4096);  // the stable range counts the loud ones too

    MetricOptions loose;
    loose.noise_tolerance = 0.5;
    m = compute_metrics(*ps, loose);
    EXPECT_EQ(m[Metric::quiet_end], 4095);
    EXPECT_EQ(m[Metric::quiet_width], 4095 - 1500);

    // The operating point itself loud: no quiet range.
    ps->data_Point_Control_Error[2048] = 0.2;
    m = compute_metrics(*ps);
    EXPECT_EQ(m[Metric::quiet_width], 0);
    EXPECT_TRUE(std::isnan(m[Metric::quiet_begin]));
    EXPECT_TRUE(std::isnan(m[Metric::quiet_end]));
}

TEST(CodeStep, IsTheDiameterStepOfOneCodeOnTheSimulatedPlant)
{
    for (const bool mode_q : {false, true}) {
        auto ps = bench_plant(mode_q);
        ASSERT_TRUE(Search_Node_Mesh(*ps));
        const Metrics m = compute_metrics(*ps);
        const double step = m[Metric::code_step_at_mark];
        // The loop ends in a limit cycle over neighbouring codes: the smallest change between
        // two steps of the response is one code's step, at a code near the operating point's.
        double smallest = INFINITY;
        for (int s = 2001; s <= Full_Scale; ++s) {
            const double change = std::fabs(ps->data_Point_Kz_out[s] - ps->data_Point_Kz_out[s - 1]);
            if (change > 0) {
                smallest = std::min(smallest, change);
            }
        }
        EXPECT_NEAR(smallest, step, 0.05 * step) << (mode_q ? "Q" : "V");
        // And the loop holds the diameter to within one such step.
        EXPECT_LE(std::fabs(m[Metric::final_offset]), step) << (mode_q ? "Q" : "V");
    }
}

}  // namespace
