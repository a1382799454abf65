#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "model/steady_state.h"
#include "support/model_sets.h"
#include "support/nonfinite_values.h"

using dc::model::Array_Size;
using dc::model::power_q_max;
using dc::model::steady_state_characteristics;

namespace {

// Codes and errors worked out by hand from the formulas, outside this code base, for the
// benchmark plant and, where D_Int is 1, the same plant with a thicker wall. The error depends on
// the nominal inner radius alone, so it pins that radius's factor in its last bits. Exchanging the
// factors of the outer and the inner radius in the ring area moves no error, only a code whose
// exact value lies within a hair of a half: at set index 2825 of the Q-actuated mode (to 2236) and,
// independently, at set index 3423 of the thick-walled V-actuated plant (to 1944).
struct ReferencePoint {
    bool mode_q;
    double D_Int;
    int k;
    double code;
    double error;
};

void PrintTo(const ReferencePoint& p, std::ostream* os)
{
    *os << (p.mode_q ? "Q-actuated" : "V-actuated") << " D_Int " << p.D_Int << " set index " << p.k;
}

class SteadyStateReference : public ::testing::TestWithParam<ReferencePoint> {};

TEST_P(SteadyStateReference, MatchesHandEvaluatedFormula)
{
    const ReferencePoint& p = GetParam();
    auto ps = bench_plant(p.mode_q);
    ps->D_Int = p.D_Int;
    steady_state_characteristics(*ps);
    EXPECT_EQ(ps->data_Point_Ky_out[p.k], p.code);
    EXPECT_EQ(bits(ps->data_Point_Kx_out[p.k]), bits(p.error)) << ps->data_Point_Kx_out[p.k];
}

INSTANTIATE_TEST_SUITE_P(Points, SteadyStateReference,
                         ::testing::Values(ReferencePoint{false, 2, 1000, 758, -0x1.9ab6b57418000p-13},
                                           ReferencePoint{false, 2, 2048, 1552, 0x1.d5d38e34c8000p-14},
                                           ReferencePoint{false, 2, 3000, 2274, -0x1.9ab6b57418000p-13},
                                           ReferencePoint{false, 1, 3423, 1943, 0x1.c04be9668e000p-12},
                                           ReferencePoint{true, 2, 1000, 792, 0x1.069e7af6c9000p-11},
                                           ReferencePoint{true, 2, 2048, 1621, -0x1.246d4399f2000p-12},
                                           ReferencePoint{true, 2, 2825, 2237, 0x1.23e1bebcda000p-12},
                                           ReferencePoint{true, 2, 3000, 2375, -0x1.824fef2e00000p-16}),
                         [](const auto& info) {
                             return std::string(info.param.mode_q ? "Q" : "V") +
                                    (info.param.D_Int == 2 ? "" : "_thick") + "_" +
                                    std::to_string(info.param.k);
                         });

// The inner radius of the ring area takes the exact factor, the nominal inner radius of the
// error the single-precision one. No code of the benchmark plants tells the two factors apart
// in the ring area; on this thin plant (1.1/0.61 mm, 10 kg/h at 1.25 g/cm^3, 291 m/min) the
// code of set index 2958 lies 5e-5 below a half (2059.49995), and the single-precision
// factor would carry it over (2059.50004, code 2060).
TEST(SteadyState, RingAreaTakesTheExactInnerRadiusFactor)
{
    auto ps = bench_plant(false);
    ps->D_Ext = 1.1;
    ps->D_Int = 0.61;
    ps->Weigth = 10;
    ps->Density = 1.25;
    ps->Speed_Max = 291;
    ps->Power_Q_Max = power_q_max(ps->Weigth, ps->Density);
    steady_state_characteristics(*ps);
    EXPECT_EQ(ps->data_Point_Ky_out[2958], 2059);
}

TEST(SteadyState, SetIndexZeroHasCodeZeroAndNoError)
{
    for (bool mode_q : {false, true}) {
        auto ps = bench_plant(mode_q);
        ps->data_Point_Kx_out[0] = 99;
        steady_state_characteristics(*ps);
        EXPECT_EQ(ps->data_Point_Ky_out[0], 0) << mode_q;
        EXPECT_EQ(ps->data_Point_Kx_out[0], 0) << mode_q;
    }
}

TEST(SteadyState, CharacteristicAtMarkIsTheWholeCodeDiameter)
{
    for (bool mode_q : {false, true}) {
        auto ps = bench_plant(mode_q);
        steady_state_characteristics(*ps);
        const double at_mark = ps->data_Point_Out[ps->Mark];
        EXPECT_NEAR(at_mark, ps->D_Ext + ps->data_Point_Kx_out[ps->Mark], 1e-12) << mode_q;
        EXPECT_EQ(ps->data_Point_Out[0], ps->data_Point_Out[1]);
    }
}

// An exact code just below 4095.5 stays 4095; from 4095.5 on it rounds to 4096 and is cut
// back to 4095. Speed_Max is chosen so that set index 4095 needs the given exact code.
TEST(SteadyState, CodesAtTheTopOfTheRange)
{
    for (double wanted : {4095.4, 4095.5, 5000.0}) {
        auto ps = bench_plant(false);
        const double r_o = ps->D_Ext * 0.0005000000237487257;
        const double r_i = ps->D_Int * 0.0005;
        const double area = ((r_o * r_o) * 3.141592653589793) - ((r_i * r_i) * 3.141592653589793);
        ps->Speed_Max = ((((4095.0 * ps->Power_Q_Max) / 4095) / area) * 4095) / wanted;
        steady_state_characteristics(*ps);
        EXPECT_EQ(ps->data_Point_Ky_out[4095], 4095) << wanted;
        // The line cannot run faster than code 4095: the product is too thick.
        if (wanted > 4095.5) {
            EXPECT_GT(ps->data_Point_Kx_out[4095], 0.01);
        }
    }
}

TEST(SteadyState, ShortfallOfTheLineSpeedGrowsWithTheSetIndex)
{
    auto ps = bench_plant(false);
    ps->Speed_Max = 1;
    steady_state_characteristics(*ps);
    EXPECT_EQ(ps->data_Point_Ky_out[3000], 4095);
    EXPECT_EQ(ps->data_Point_Ky_out[4095], 4095);
    EXPECT_GT(ps->data_Point_Kx_out[3000], 0);
    EXPECT_GT(ps->data_Point_Kx_out[4095], ps->data_Point_Kx_out[3000]);
}

TEST(SteadyState, OutputNotANumber)
{
    for (bool mode_q : {false, true}) {
        auto ps = bench_plant(mode_q);
        ps->Power_Q_Max = nan_value;
        steady_state_characteristics(*ps);
        for (int k = 0; k < Array_Size; ++k) {
            ASSERT_EQ(ps->data_Point_Ky_out[k], 4095) << k;
            ASSERT_TRUE(std::isnan(ps->data_Point_Out[k])) << k;
            if (mode_q && k == 0) {
                ASSERT_EQ(ps->data_Point_Kx_out[0], 0);  // V = 0 there
            } else {
                ASSERT_TRUE(std::isnan(ps->data_Point_Kx_out[k])) << k;
            }
        }
    }
}

TEST(SteadyState, OutputZero)
{
    auto v = bench_plant(false);
    v->Power_Q_Max = 0;
    steady_state_characteristics(*v);
    for (int k = 0; k < Array_Size; ++k) {
        ASSERT_EQ(v->data_Point_Ky_out[k], 0) << k;
        ASSERT_EQ(v->data_Point_Kx_out[k], 0) << k;
        ASSERT_TRUE(std::isnan(v->data_Point_Out[k])) << k;
    }
    // Q-actuated: no output reaches any ring area, every code above 0 is the top one; Q = 0
    // at every whole code, so no error; the characteristic is the inner diameter.
    auto q = bench_plant(true);
    q->Power_Q_Max = 0;
    steady_state_characteristics(*q);
    for (int k = 0; k < Array_Size; ++k) {
        ASSERT_EQ(q->data_Point_Ky_out[k], 4095) << k;
        ASSERT_EQ(q->data_Point_Kx_out[k], 0) << k;
        ASSERT_NEAR(q->data_Point_Out[k], 2.0, 1e-6) << k;
    }
}

TEST(SteadyState, OutputInfinite)
{
    auto v = bench_plant(false);
    v->Power_Q_Max = inf_value;
    steady_state_characteristics(*v);
    EXPECT_EQ(v->data_Point_Ky_out[0], 4095);  // 0 * inf is not a number
    for (int k = 1; k < Array_Size; ++k) {
        ASSERT_EQ(v->data_Point_Ky_out[k], 4095) << k;
        ASSERT_EQ(v->data_Point_Kx_out[k], inf_value) << k;
    }
    auto q = bench_plant(true);
    q->Power_Q_Max = inf_value;
    steady_state_characteristics(*q);
    // A finite area needs no output at all: code 0, whose output 0 x inf is not a number.
    EXPECT_EQ(q->data_Point_Kx_out[0], 0);  // V = 0 there
    for (int k = 0; k < Array_Size; ++k) {
        ASSERT_EQ(q->data_Point_Ky_out[k], 0) << k;
        if (k > 0) {
            ASSERT_TRUE(std::isnan(q->data_Point_Kx_out[k])) << k;
        }
    }
}

TEST(SteadyState, MarkZero)
{
    auto v = bench_plant(false);
    v->Mark = 0;
    steady_state_characteristics(*v);
    for (int i = 1; i < Array_Size; ++i) {
        if (v->data_Point_Ky_out[i] > 0) {
            ASSERT_NEAR(v->data_Point_Out[i], 2.0, 1e-6) << i;
        } else {
            ASSERT_TRUE(std::isnan(v->data_Point_Out[i])) << i;
        }
    }
    auto q = bench_plant(true);
    q->Mark = 0;
    steady_state_characteristics(*q);
    EXPECT_EQ(bits(q->data_Point_Out[0]), bits(q->data_Point_Out[1]));
    for (int i = 1; i < Array_Size; ++i) {
        if (q->data_Point_Ky_out[i] > 0) {
            ASSERT_EQ(q->data_Point_Out[i], inf_value) << i;
        } else {
            ASSERT_TRUE(std::isnan(q->data_Point_Out[i])) << i;
        }
    }
}

TEST(SteadyState, CodeRoundingToZeroGivesInfiniteCharacteristic)
{
    auto ps = bench_plant(false);
    steady_state_characteristics(*ps);
    ASSERT_EQ(ps->data_Point_Ky_out[1], 1);  // 0.76 rounds up
    // Find a low set index whose code rounds down to 0 with a faster line.
    ps->Speed_Max = 500;
    steady_state_characteristics(*ps);
    ASSERT_EQ(ps->data_Point_Ky_out[1], 0);
    EXPECT_EQ(ps->data_Point_Kx_out[1], 0);
    EXPECT_EQ(ps->data_Point_Out[1], inf_value);
}

}  // namespace
