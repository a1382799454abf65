#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>

#include "model/pid_controller.h"
#include "support/nonfinite_values.h"

using dc::model::Mode_Q;
using dc::model::pid_Controller;
using dc::model::Pid_On;
using dc::model::ProcessState;

namespace {

// A controller with round gains and a scheduling factor of exactly 1 (D_End = sqrt(Koeff_0)
// with Koeff_1 = 0), so that results can be followed by hand.
std::unique_ptr<ProcessState> plain_controller(bool mode_q)
{
    auto ps = std::make_unique<ProcessState>();
    ps->Select_Graph = Pid_On | (mode_q ? Mode_Q : 0u);
    ps->P_Factor = 10;
    ps->I_Factor = 1;
    ps->D_Factor = 0;
    ps->maxError = 1023.75 / 10;
    ps->maxSumError = 2047.5 / 1;
    ps->Koeff_0 = 4;
    ps->Koeff_1 = 0;
    ps->D_End = 2;
    ps->Limit_Out = 1000;
    ps->lastProcessValue = 3.6;
    ps->Free_Control = -7;
    return ps;
}

TEST(PidController, BaseCodeGuardTouchesNothing)
{
    for (double base : {0.0, 4095.0, -3.0, 5000.0}) {
        auto ps = plain_controller(false);
        ps->Limit_Out = base;
        ps->sumError = 1.5;
        ps->pid_out_msk = 2.5;
        uint32_t sign = 7;
        EXPECT_EQ(pid_Controller(*ps, 3.5, 4.0, sign), 0) << base;
        EXPECT_EQ(sign, 1u) << base;
        EXPECT_EQ(ps->sumError, 1.5);
        EXPECT_EQ(ps->pid_out_msk, 2.5);
        EXPECT_EQ(ps->Free_Control, -7);
        EXPECT_EQ(ps->lastProcessValue, 3.6);
    }
}

struct StepCase {
    const char* name;
    bool mode_q;
    double p, i, d;
    double limit_out;
    double sum_error, last_value, process_value;
    double expect_result;
    uint32_t expect_sign;
    double expect_sum_error;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class PidStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(PidStep, OneCall)
{
    const StepCase& c = GetParam();
    auto ps = plain_controller(c.mode_q);
    ps->P_Factor = c.p;
    ps->I_Factor = c.i;
    ps->D_Factor = c.d;
    ps->Limit_Out = c.limit_out;
    ps->sumError = c.sum_error;
    ps->lastProcessValue = c.last_value;
    uint32_t sign = 9;
    const double y = pid_Controller(*ps, 3.5, c.process_value, sign);
    EXPECT_EQ(y, c.expect_result);
    EXPECT_EQ(sign, c.expect_sign);
    EXPECT_EQ(ps->sumError, c.expect_sum_error);
    EXPECT_EQ(ps->pid_out_msk, y);
    EXPECT_EQ(ps->Free_Control, (y * 100) / 4095);
    EXPECT_EQ(ps->lastProcessValue, c.process_value);
}

// Set point 3.5 mm, so that the errors are exact in binary; the scheduling factor is 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, PidStep,
    ::testing::Values(
        // e = 0.5: p = 5, s = 0.5 -> i = 0.5, d = 0.
        StepCase{"v_plain", false, 10, 1, 0, 1000, 0, 4.0, 4.0, 5.5, 0, 0.5},
        // Q-actuated: the error changes sign; d = (last - pv) * D = -0.5.
        StepCase{"q_plain", true, 10, 1, 2, 1000, 0, 3.75, 4.0, -6, 0, -0.5},
        // The error is limited to maxError = 102.375 for both terms.
        StepCase{"error_cut", false, 10, 1, 0, 1000, 0, 203.5, 203.5, 1023.75 + 102.375, 0, 102.375},
        StepCase{"error_at_limit", false, 10, 1, 0, 1000, 0, 105.875, 105.875, 1023.75 + 102.375, 0, 102.375},
        // No proportional gain: the integrator takes the unlimited error.
        StepCase{"p_zero", false, 0, 1, 0, 1000, 0, 203.5, 203.5, 200, 0, 200},
        // No integral gain: sumError keeps its value.
        StepCase{"i_zero", false, 10, 0, 0, 1000, 33, 4.0, 4.0, 5, 0, 33},
        // The integrator is clamped at +-maxSumError.
        StepCase{"sum_clamp", false, 0, 1, 0, 1000, 2047.25, 4.0, 4.0, 2047.5, 0, 2047.5},
        StepCase{"sum_clamp_low", false, 0, 1, 0, 3000, -2047.25, 3.0, 3.0, -2047.5, 0, -2047.5},
        // Limit_Out 10 and a sum of -25: the output is cut to the -10 that reaches code 0.
        StepCase{"low_limit", false, 0, 1, 0, 10, -25.5, 4.0, 4.0, -10, 1, -25},
        // Landing exactly on 4095 or 0 does not saturate; beyond does.
        StepCase{"top_exact", false, 0, 1, 0, 4000, 94.5, 4.0, 4.0, 95, 0, 95},
        StepCase{"top_beyond", false, 0, 1, 0, 4000, 95.5, 4.0, 4.0, 95, 1, 96},
        StepCase{"bottom_exact", false, 0, 1, 0, 10, -10.5, 4.0, 4.0, -10, 0, -10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PidController, LowLimitEvaluatesTheVFactorAtCodeOne)
{
    auto ps = plain_controller(false);
    ps->P_Factor = 0;
    ps->Koeff_1 = 12;  // factor 2 / sqrt(12 / 1 + 4) = 0.5 at code 1 (c = 0 would divide by 0)
    ps->Limit_Out = 10;
    ps->sumError = -25.5;
    uint32_t sign = 0;
    EXPECT_EQ(pid_Controller(*ps, 3.5, 4.0, sign), -5);
    EXPECT_EQ(sign, 1u);
}

TEST(PidController, DerivativeGainZeroStillTracksTheLastValue)
{
    auto ps = plain_controller(false);
    ps->P_Factor = 0;
    ps->I_Factor = 0;
    uint32_t sign = 0;
    EXPECT_EQ(pid_Controller(*ps, 3.5, 5.0, sign), 0);
    EXPECT_EQ(ps->lastProcessValue, 5.0);
}

TEST(PidController, SchedulingEndZeroGivesZeroButUpdatesMemory)
{
    auto ps = plain_controller(false);
    ps->D_End = 0;
    ps->pid_out_msk = 3;
    ps->Free_Control = 3;
    uint32_t sign = 5;
    EXPECT_EQ(pid_Controller(*ps, 3.5, 4.0, sign), 0);
    EXPECT_EQ(ps->pid_out_msk, 0);
    EXPECT_EQ(ps->Free_Control, 0);
    EXPECT_EQ(ps->sumError, 0.5);
    EXPECT_EQ(ps->lastProcessValue, 4.0);
    EXPECT_EQ(sign, 0u);
}

TEST(PidController, QModeWithoutInnerAreaAtCodeZeroIsMinusInfinity)
{
    auto ps = plain_controller(true);
    ps->Koeff_0 = 0;
    ps->Koeff_1 = 1;
    ps->P_Factor = 0;
    ps->Limit_Out = 10;
    ps->sumError = -24.5;  // e = -0.5: the sum -25 asks for code -15
    uint32_t sign = 0;
    EXPECT_EQ(pid_Controller(*ps, 3.5, 4.0, sign), -inf_value);
    EXPECT_EQ(sign, 1u);
}

TEST(PidController, NotANumberPassesEveryLimit)
{
    auto ps = plain_controller(false);
    uint32_t sign = 0;
    const double y = pid_Controller(*ps, 3.5, std::numeric_limits<double>::quiet_NaN(), sign);
    EXPECT_TRUE(std::isnan(y));
    EXPECT_TRUE(std::isnan(ps->sumError));
    EXPECT_TRUE(std::isnan(ps->Free_Control));
    EXPECT_EQ(sign, 0u);
}

}  // namespace
