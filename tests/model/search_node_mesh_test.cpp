/*
 * Runs the complete computation on the benchmark plant, with each case applied to both
 * implementations through one function pointer. A case takes a state from bench_plant, changes a
 * few fields, calls compute and reads the results back from the same state: an amplitude or -1 per
 * set index, the response step by step, and the controller values carried into the next run. A
 * finished run leaves Redraw_Sign set, and a set flag makes the next run refuse, so a case that
 * computes twice on one state must clear it in between.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

#include "model/search_node_mesh.h"
#include "model/search_node_mesh_reference.h"
#include "support/model_sets.h"
#include "support/nonfinite_values.h"

using dc::model::Array_Size;
using dc::model::Calc_Done;
using dc::model::ProcessState;
using dc::model::Search_Node_Mesh;
using dc::model::Search_Node_Mesh_Reference;

namespace {

using Computation = bool (*)(ProcessState&);

// The name becomes the suffix of the generated test name, so it must be unique and hold only
// letters, digits and underscores.
struct Implementation {
    const char* name;
    Computation compute;
};
void PrintTo(const Implementation& impl, std::ostream* os) { *os << impl.name; }

// Every implementation of the computation must pass the same cases.
class Computations : public ::testing::TestWithParam<Implementation> {
protected:
    bool compute(ProcessState& ps) { return GetParam().compute(ps); }
};

// An implementation added to this list runs through each TEST_P of the suite without further
// changes.
INSTANTIATE_TEST_SUITE_P(All, Computations,
                         ::testing::Values(Implementation{"reference", Search_Node_Mesh_Reference},
                                           Implementation{"window", Search_Node_Mesh}),
                         [](const auto& info) { return std::string(info.param.name); });

// Values of an independent step-by-step simulation of the benchmark plant (same formulas,
// evaluated outside this code base in IEEE double arithmetic).
struct SimulatedRun {
    // The number in a noise field is the set index and in a response field the step. The last
    // three fields are the controller state left after the response.
    bool mode_q;
    double noise_1000, noise_2048, noise_3500, noise_4095;
    double response_1, response_10, response_4095;
    double sum_error, output, free_control;
};

// Hexadecimal literals give the exact bits, which the test compares. In the V-actuated run the
// response starts near 3.7107 mm at step 1 and has settled near 3.5998 mm by step 4095.
const SimulatedRun simulated_runs[] = {
    {false, 0x1.831dfd8653000p-10, 0x1.7a202243a1000p-11, 0x1.ba5b286804000p-12, 0x1.7a283be87a000p-12,
     0x1.daf73134637abp+1, 0x1.d4c1e044418dcp+1, 0x1.ccc611d0d2445p+1, 0x1.d122ea396548ep+0,
     0x1.1d02d9490574fp+7, 0x1.bd704a86c0f2cp+1},
    {true, 0x1.b9b6af12ac000p-10, 0x1.af7dd2ba4e000p-11, 0x1.f8ef06ef6c000p-12, 0x1.af89536eec000p-12,
     0x1.dae9de3fec921p+1, 0x1.d16a7712efe18p+1, 0x1.cccde80cdf442p+1, -0x1.dd573614bf258p-1,
     -0x1.10cebcb233b37p+7, -0x1.aa5dacb13bdc2p+1},
};

TEST_P(Computations, BenchmarkPlantMatchesIndependentSimulation)
{
    for (const SimulatedRun& run : simulated_runs) {
        SCOPED_TRACE(run.mode_q ? "Q-actuated" : "V-actuated");
        auto ps = bench_plant(run.mode_q);
        // Starts at 1 so that the reset to 0 checked at the end can be seen.
        ps->Run_Calc = 1;
        ASSERT_TRUE(compute(*ps));
        const double* noise = ps->data_Point_Control_Error;
        // Element 0 is no amplitude: it holds the diameter the run starts from, D_Ext_Last. Set
        // index 1 is saturated, which is why Begin_Mark must lie above 1.
        EXPECT_EQ(noise[0], 3.6);
        EXPECT_EQ(noise[1], -1);
        EXPECT_EQ(bits(noise[1000]), bits(run.noise_1000));
        EXPECT_EQ(bits(noise[2048]), bits(run.noise_2048));
        EXPECT_EQ(bits(noise[3500]), bits(run.noise_3500));
        EXPECT_EQ(bits(noise[4095]), bits(run.noise_4095));
        EXPECT_EQ(ps->data_Point_Kz_out[0], 3.6);
        EXPECT_EQ(bits(ps->data_Point_Kz_out[1]), bits(run.response_1));
        EXPECT_EQ(bits(ps->data_Point_Kz_out[10]), bits(run.response_10));
        EXPECT_EQ(bits(ps->data_Point_Kz_out[4095]), bits(run.response_4095));
        // The last response value is stored as the starting diameter of the next run.
        EXPECT_EQ(bits(ps->D_Ext_Last), bits(run.response_4095));
        EXPECT_EQ(bits(ps->sumError), bits(run.sum_error));
        EXPECT_EQ(bits(ps->pid_out_msk), bits(run.output));
        EXPECT_EQ(bits(ps->Free_Control), bits(run.free_control));
        EXPECT_EQ(ps->End_Mark, 4095);
        EXPECT_GT(ps->Begin_Mark, 1);
        // End effects.
        EXPECT_EQ(ps->Run_Calc, 0u);
        EXPECT_TRUE(ps->i_mouse & Calc_Done);
        EXPECT_TRUE(ps->Redraw_Sign);
    }
}

TEST_P(Computations, PendingRedrawLeavesEverythingAsItWas)
{
    auto ps = bench_plant(false);
    ps->Redraw_Sign = true;
    ps->Run_Calc = 1;
    ps->data_Point_Kz_out[7] = 1.25;
    // Comparing the whole object also covers fields that no other check names, such as Run_Calc,
    // which must still be 1 after a refused run.
    auto before = std::make_unique<ProcessState>(*ps);
    EXPECT_FALSE(compute(*ps));
    EXPECT_EQ(std::memcmp(before.get(), ps.get(), sizeof(ProcessState)), 0);
}

TEST_P(Computations, ControllerOffHoldsEveryCode)
{
    auto ps = bench_plant(false);
    ps->Select_Graph = 0;
    ps->sumError = 5;
    ps->pid_out_msk = 7;
    ps->Free_Control = 1.5;
    ps->D_Ext_Last = 3.55;
    ASSERT_TRUE(compute(*ps));
    // An amplitude of 0 is replaced by the element below it. With all of them 0, the starting
    // diameter 3.55 in element 0 is passed up through the whole array.
    for (int k = 0; k < Array_Size; ++k) {
        ASSERT_EQ(ps->data_Point_Control_Error[k], 3.55) << k;  // every amplitude is 0
    }
    EXPECT_EQ(ps->Begin_Mark, 0);
    EXPECT_EQ(ps->End_Mark, 4095);
    for (int s = 2; s < Array_Size; ++s) {
        ASSERT_EQ(ps->data_Point_Kz_out[s], ps->data_Point_Kz_out[1]) << s;
    }
    EXPECT_EQ(ps->D_Ext_Last, ps->data_Point_Kz_out[4095]);
    EXPECT_EQ(ps->sumError, 0);
    EXPECT_EQ(ps->pid_out_msk, 0);
    // Switching the controller off clears the sum and the output, but Free_Control keeps its old
    // value.
    EXPECT_EQ(ps->Free_Control, 1.5);
}

TEST_P(Computations, BaseCodesAtTheEndsSaturate)
{
    auto slow_line = bench_plant(false);
    slow_line->Speed_Max = 1;  // upper set indexes need more than code 4095
    ASSERT_TRUE(compute(*slow_line));
    // 0 means "not found", which cannot clash with a real result because the search starts at
    // 2049.
    int first_top = 0;
    for (int k = 2049; k < Array_Size && first_top == 0; ++k) {
        if (slow_line->data_Point_Ky_out[k] == 4095) {
            first_top = k;
        }
    }
    ASSERT_GT(first_top, 0);
    // A base code of 4095 leaves the controller no room above it, so the set index counts as
    // saturated from the first step.
    for (int k = first_top; k < Array_Size; ++k) {
        ASSERT_EQ(slow_line->data_Point_Control_Error[k], -1) << k;
    }
    EXPECT_LT(slow_line->End_Mark, first_top);

    auto fast_line = bench_plant(false);
    // At the usual 250 set index 1 needs code 0.76, which rounds to 1; doubling the speed halves
    // that to 0.38, which rounds to 0.
    fast_line->Speed_Max = 500;  // the lowest set index needs code 0
    ASSERT_TRUE(compute(*fast_line));
    ASSERT_EQ(fast_line->data_Point_Ky_out[1], 0);
    EXPECT_EQ(fast_line->data_Point_Control_Error[1], -1);
    EXPECT_GE(fast_line->Begin_Mark, 2);
}

// Without scheduling (no bore, operating point 0: D_End = 0) the code never moves and the
// integrator ramps by the same error every step, until the sum asks for more than code 4095.
// At set index 4000 (base code 2096) the gain 17.717703591424563 crosses in step 2047, the
// last one; 17.69568018686266 stays below in all 2047 steps (found by the same independent
// simulation).
std::unique_ptr<ProcessState> ramping_integrator(double i_factor)
{
    // With P and D at 0 the sum alone drives the output, and Speed_Max_Err stays as the only
    // disturbance. Saturation at set index 4000 needs a sum above 4095 - 2096 = 1999, about 0.977
    // per step over 2047 steps.
    auto ps = bench_plant(false);
    ps->D_Int = 0;
    ps->D_Int_Err = 0;
    ps->Power_Q_Max_Err = 0;
    ps->Marker = 0;
    ps->Mark = 0;
    ps->P_Factor = 0;
    ps->D_Factor = 0;
    ps->I_Factor = i_factor;
    return ps;
}

TEST_P(Computations, SaturationInTheLastStepAndTheZeroAmplitudeFallback)
{
    auto crossing = ramping_integrator(17.717703591424563);
    ASSERT_TRUE(compute(*crossing));
    ASSERT_EQ(crossing->data_Point_Ky_out[4000], 2096);
    EXPECT_EQ(crossing->data_Point_Control_Error[4000], -1);

    auto below = ramping_integrator(17.69568018686266);
    ASSERT_TRUE(compute(*below));
    const double* noise = below->data_Point_Control_Error;
    // Without this check, the equality below would also hold if both amplitudes were plain zeros
    // and the fallback had never run.
    EXPECT_NE(noise[3999], 0);
    EXPECT_EQ(noise[4000], noise[3999]);  // settled on one code: the element below is taken
}

TEST_P(Computations, CarriedOutputRoundsIntoTheFirstResponseStep)
{
    // Base code at Mark 2048 is 1552; the response's first code is 1553 with 0.5, 1552 with 0.49.
    const double plant_at_1553 = 0x1.dadbdfb7d4e44p+1;
    // The same bits as response_1 of the V-actuated simulation, where the carried output is 0 and
    // the first code is also 1552. One code more makes the product about 0.0009 mm thinner.
    const double plant_at_1552 = 0x1.daf73134637abp+1;
    for (auto [carried, expected] : {std::pair{0.5, plant_at_1553}, std::pair{0.49, plant_at_1552}}) {
        auto ps = bench_plant(false);
        ps->pid_out_msk = carried;
        ASSERT_TRUE(compute(*ps));
        EXPECT_EQ(ps->data_Point_Ky_out[2048], 1552);
        EXPECT_EQ(bits(ps->data_Point_Kz_out[1]), bits(expected)) << carried;
    }
}

TEST_P(Computations, OperatingPointZero)
{
    auto v = bench_plant(false);
    v->Mark = 0;
    ASSERT_TRUE(compute(*v));
    // With no output the diameter shrinks to the bore including its 2 % error: 2 + 2 * 2 / 100 =
    // 2.04 mm.
    const double real_bore = 2000 * ((((2.0 * 2) / 100) + 2) * 0.0005);
    for (int s = 1; s < Array_Size; ++s) {
        ASSERT_NEAR(v->data_Point_Kz_out[s], real_bore, 1e-12) << s;
    }
    auto q = bench_plant(true);
    q->Mark = 0;
    ASSERT_TRUE(compute(*q));
    for (int s = 1; s < Array_Size; ++s) {
        ASSERT_EQ(q->data_Point_Kz_out[s], inf_value) << s;
    }
    // The infinite diameter is carried over as the next starting value, the situation the
    // following test begins with.
    EXPECT_EQ(q->D_Ext_Last, inf_value);
}

TEST_P(Computations, NotANumberIsCarriedAndClearedWithTheControllerOff)
{
    auto ps = bench_plant(false);
    ps->D_Ext_Last = inf_value;
    ASSERT_TRUE(compute(*ps));
    EXPECT_EQ(ps->data_Point_Kz_out[0], inf_value);
    // The first step takes its code from the carried output, not from the starting diameter, so it
    // is still a number; the controller's reaction shows from step 2 on.
    EXPECT_FALSE(std::isnan(ps->data_Point_Kz_out[1]));
    for (int s = 2; s < Array_Size; ++s) {
        ASSERT_TRUE(std::isnan(ps->data_Point_Kz_out[s])) << s;
    }
    EXPECT_TRUE(std::isnan(ps->D_Ext_Last));
    EXPECT_TRUE(std::isnan(ps->pid_out_msk));
    EXPECT_TRUE(std::isnan(ps->sumError));

    ps->Redraw_Sign = false;
    ASSERT_TRUE(compute(*ps));  // carried NaN: the same again
    EXPECT_TRUE(std::isnan(ps->D_Ext_Last));

    ps->Redraw_Sign = false;
    // With the controller off, the carried NaN output and sum are dropped, so the plant is
    // evaluated at the plain base code and the diameter is finite again.
    ps->Select_Graph = 0;
    ASSERT_TRUE(compute(*ps));
    EXPECT_TRUE(std::isfinite(ps->D_Ext_Last));
    EXPECT_EQ(ps->sumError, 0);
}

// A NaN output turns each base code into 4095, which saturates at once. Both halves are then
// marked right up to the middle, and the stable range is empty: Begin_Mark 2049 lies above
// End_Mark 2048.
TEST_P(Computations, OutputNotANumberSaturatesEverywhere)
{
    for (bool mode_q : {false, true}) {
        auto ps = bench_plant(mode_q);
        ps->Power_Q_Max = nan_value;
        ASSERT_TRUE(compute(*ps));
        for (int k = 1; k < Array_Size; ++k) {
            ASSERT_EQ(ps->data_Point_Control_Error[k], -1) << k;
        }
        EXPECT_EQ(ps->Begin_Mark, 2049);
        EXPECT_EQ(ps->End_Mark, 2048);
    }
}

// The base codes sit at one end of the range in all four combinations: 0 for V with no output and
// Q with infinite output, 4095 for the other two. Only completion and the bounds of the marks are
// checked, not the curves.
TEST_P(Computations, OutputZeroAndInfiniteRunWithoutTraps)
{
    for (bool mode_q : {false, true}) {
        for (double output : {0.0, inf_value}) {
            auto ps = bench_plant(mode_q);
            ps->Power_Q_Max = output;
            ASSERT_TRUE(compute(*ps)) << mode_q << output;
            EXPECT_EQ(ps->Run_Calc, 0u);
            EXPECT_GE(ps->Begin_Mark, 0);
            EXPECT_LE(ps->End_Mark, 4095);
        }
    }
}

}  // namespace
