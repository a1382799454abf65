// The fast computation against the straightforward one, bit for bit in every field and every
// array element (two NaNs count as equal, +0 and -0 do not), on the benchmark sets, edge cases
// and random parameter sets, on one and on several threads and on every SIMD target that this
// processor runs.
#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "allocation_counter.h"
#include "model/closed_loop.h"
#include "model/derived_values.h"
#include "model/fast_sweep.h"
#include "model/fast_sweep_lanes.h"
#include "model/fast_sweep_pool.h"
#include "model/pid_controller.h"
#include "model/search_node_mesh.h"
#include "model/search_node_mesh_reference.h"
#include "model/steady_state.h"
#include "support/model_sets.h"

using dc::model::Array_Size;
using dc::model::ComputationInputs;
using dc::model::controller_acts;
using dc::model::fast_sweep_default_threads;
using dc::model::FastSweepPool;
using dc::model::Full_Scale;
using dc::model::loop_terms;
using dc::model::LoopTerms;
using dc::model::mark_from_marker;
using dc::model::Mode_Q;
using dc::model::Pi;
using dc::model::Pid_On;
using dc::model::plant_diameter;
using dc::model::power_q_max;
using dc::model::prepare_closed_loop;
using dc::model::ProcessState;
using dc::model::run_set_index;
using dc::model::run_sweep_lanes;
using dc::model::Search_Node_Mesh;
using dc::model::Search_Node_Mesh_Fast;
using dc::model::Search_Node_Mesh_Reference;
using dc::model::SetIndexRun;
using dc::model::steady_state_characteristics;
using dc::model::sweep_lanes_target;
using dc::model::SweepJob;
using dc::model::SweepSeedBatch;
using dc::model::wait_until;

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

bool same_bits(double a, double b)
{
    if (std::isnan(a) && std::isnan(b)) {
        return true;
    }
    uint64_t x;
    uint64_t y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

// Every field of the record, so that a stray or a missing write shows wherever it is.
// Kept out of the formatter, which lays out macros of this length differently on every run.
// clang-format off
#define DC_DOUBLE_FIELDS(X)                                                                        \
    X(D_Ext) X(D_Int) X(Speed_Max) X(D_Int_Err) X(Speed_Max_Err) X(Power_Q_Max_Err) X(P_Factor)    \
    X(I_Factor) X(D_Factor) X(Marker) X(Weigth) X(Density) X(pid_out_msk) X(sumError)              \
    X(D_Ext_Last) X(D_Ext_Tmp) X(D_Int_Tmp) X(Speed_Max_Tmp) X(D_Int_Err_Tmp) X(Speed_Max_Err_Tmp) \
    X(Power_Q_Max_Err_Tmp) X(P_Factor_Tmp) X(I_Factor_Tmp) X(D_Factor_Tmp) X(Marker_Tmp)           \
    X(Weigth_Tmp) X(Density_Tmp) X(pid_out_msk_Tmp) X(sumError_Tmp) X(D_Ext_Last_Tmp)              \
    X(Power_Q_Max) X(Limit_Out) X(lastProcessValue) X(maxError) X(maxSumError) X(Koeff_0)          \
    X(Koeff_1) X(D_End) X(D_Int_Err_L) X(f1_Speed_Max) X(f1_Power_Q_Max) X(temp_1_pid)             \
    X(temp_2_pid) X(Free_Control) X(max_n1) X(min_n1) X(n1_Scale) X(max_n2) X(min_n2) X(n2_Scale)  \
    X(max_n4) X(min_n4) X(n4_Scale) X(max_n5) X(min_n5) X(n5_Scale)
#define DC_OTHER_FIELDS(X)                                                                 \
    X(Select_Graph) X(Scale_M) X(Select_Graph_tmp) X(Scale_M_Tmp) X(Mark) X(Begin_Mark)    \
    X(End_Mark) X(Run_Calc) X(Redraw_Sign) X(i_mouse) X(Sign_Move) X(mouseX_G) X(mouseY_G) \
    X(shift_x) X(shift_y) X(w2_tmp) X(h2_tmp) X(n1_Sign) X(n2_Sign) X(n4_Sign) X(n5_Sign)  \
    X(nUpDown2_Sign) X(nUpDown3_Sign)
#define DC_ARRAYS(X)                                                                        \
    X(data_Point_Kx_out) X(data_Point_Ky_out) X(data_Point_Out) X(data_Point_Control_Error) \
    X(data_Point_Kz_out)
// clang-format on

// Empty when both records are the same, else the differences (a few per array).
std::string differences(const ProcessState& expected, const ProcessState& actual)
{
    std::ostringstream out;
    out.precision(17);
#define DC_CHECK_DOUBLE(name)                                                   \
    if (!same_bits(expected.name, actual.name)) {                               \
        out << #name << ": " << expected.name << " vs " << actual.name << '\n'; \
    }
#define DC_CHECK_OTHER(name)                                                      \
    if (expected.name != actual.name) {                                           \
        out << #name << ": " << +expected.name << " vs " << +actual.name << '\n'; \
    }
#define DC_CHECK_ARRAY(name)                                                                           \
    for (int i = 0, shown = 0; i < Array_Size && shown < 3; ++i) {                                     \
        if (!same_bits(expected.name[i], actual.name[i])) {                                            \
            out << #name << '[' << i << "]: " << expected.name[i] << " vs " << actual.name[i] << '\n'; \
            ++shown;                                                                                   \
        }                                                                                              \
    }
    DC_DOUBLE_FIELDS(DC_CHECK_DOUBLE)
    DC_OTHER_FIELDS(DC_CHECK_OTHER)
    DC_ARRAYS(DC_CHECK_ARRAY)
#undef DC_CHECK_DOUBLE
#undef DC_CHECK_OTHER
#undef DC_CHECK_ARRAY
    return out.str();
}

// The sanitizer build runs everything several times slower, the SIMD targets most; it gets
// fewer random sets and lane sets (the definition comes from the build).
#ifdef DC_FAST_SWEEP_FEW_CASES
constexpr int Random_Sets = 3;
constexpr int Lane_Test_Sets[] = {-1, 1};
#else
constexpr int Random_Sets = 40;
constexpr int Lane_Test_Sets[] = {-2, -1, 1, 2, 4, 6};  // negative: the benchmark sets
#endif

std::unique_ptr<ProcessState> copy_of(const ProcessState& ps) { return std::make_unique<ProcessState>(ps); }

// Thread counts to try: one, a few, and all the processors.
std::vector<unsigned> thread_counts()
{
    std::vector<unsigned> counts{1, 3, fast_sweep_default_threads()};
    std::sort(counts.begin(), counts.end());
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
    return counts;
}

// Runs the reference once and the fast computation on each thread count from the same start,
// then both once more from where each ended (the carried values), and compares every time.
void expect_same_as_reference(const ProcessState& initial, const std::string& what, int rounds = 2)
{
    auto expected = copy_of(initial);
    std::vector<std::unique_ptr<ProcessState>> fast;
    const std::vector<unsigned> counts = thread_counts();
    for (size_t i = 0; i < counts.size(); ++i) {
        fast.push_back(copy_of(initial));
    }
    for (int round = 1; round <= rounds; ++round) {
        const bool ran = Search_Node_Mesh_Reference(*expected);
        for (size_t i = 0; i < counts.size(); ++i) {
            EXPECT_EQ(ran, Search_Node_Mesh_Fast(*fast[i], counts[i]));
            const std::string diff = differences(*expected, *fast[i]);
            EXPECT_TRUE(diff.empty()) << what << ", round " << round << ", " << counts[i] << " thread(s):\n"
                                      << diff;
        }
        // The next computation starts where the window would leave it.
        expected->Redraw_Sign = false;
        for (auto& ps : fast) {
            ps->Redraw_Sign = false;
        }
    }
}

void derive(ProcessState& ps)
{
    ps.Power_Q_Max = power_q_max(ps.Weigth, ps.Density);
    ps.Mark = mark_from_marker(ps.Marker);
    ps.Redraw_Sign = false;
}

TEST(FastSweep, BenchmarkSetsMatchOnEveryThreadCount)
{
    for (const bool mode_q : {false, true}) {
        expect_same_as_reference(*bench_plant(mode_q), mode_q ? "Q-actuated set" : "V-actuated set");
    }
}

// The processor's SIMD targets each compute the lanes; all must give the reference's bits.
TEST(FastSweep, EverySimdTargetMatches)
{
    for (const bool mode_q : {false, true}) {
        auto initial = bench_plant(mode_q);
        initial->D_Ext_Last = 3.55;
        initial->sumError = 0.01;
        initial->pid_out_msk = 0.5;
        auto expected = copy_of(*initial);
        Search_Node_Mesh_Reference(*expected);
        for (const int64_t target : hwy::SupportedAndGeneratedTargets()) {
            hwy::SetSupportedTargetsForTest(target);
            EXPECT_EQ(sweep_lanes_target(), target) << hwy::TargetName(target);
            for (const unsigned threads : {1u, fast_sweep_default_threads()}) {
                auto fast = copy_of(*initial);
                Search_Node_Mesh_Fast(*fast, threads);
                const std::string diff = differences(*expected, *fast);
                EXPECT_TRUE(diff.empty())
                    << hwy::TargetName(target) << ", mode_q " << mode_q << ", " << threads << " thread(s):\n"
                    << diff;
            }
        }
        hwy::SetSupportedTargetsForTest(0);
    }
}

TEST(FastSweep, ComputationAllocatesNothing)
{
    auto initial = bench_plant(false);
    auto ps = copy_of(*initial);
    Search_Node_Mesh_Fast(*ps, fast_sweep_default_threads());  // the helper threads start once
    for (const unsigned threads : {1u, fast_sweep_default_threads()}) {
        *ps = *initial;
        start_counting_allocations();
        Search_Node_Mesh_Fast(*ps, threads);
        EXPECT_EQ(stop_counting_allocations(), 0) << threads << " thread(s)";
    }
}

TEST(FastSweep, PendingRedrawTouchesNothing)
{
    auto initial = bench_plant(false);
    initial->Redraw_Sign = true;
    initial->Run_Calc = 1;
    auto fast = copy_of(*initial);
    EXPECT_FALSE(Search_Node_Mesh_Fast(*fast, fast_sweep_default_threads()));
    EXPECT_EQ(differences(*initial, *fast), "");
    EXPECT_FALSE(Search_Node_Mesh(*fast));
    EXPECT_EQ(differences(*initial, *fast), "");
}

TEST(FastSweep, WindowEntryPointIsTheFastComputation)
{
    auto initial = bench_plant(true);
    auto expected = copy_of(*initial);
    auto actual = copy_of(*initial);
    ASSERT_TRUE(Search_Node_Mesh_Reference(*expected));
    ASSERT_TRUE(Search_Node_Mesh(*actual));
    EXPECT_EQ(differences(*expected, *actual), "");
}

// Computations on different threads share nothing: two threads compute records of their own
// on one thread each, and two more on several threads with helpers of their own, all at once and
// over and over; every result must be the reference's.
TEST(FastSweep, ComputationsOnSeveralThreadsAtOnceStayApart)
{
#ifdef DC_FAST_SWEEP_FEW_CASES
    constexpr int Rounds = 2;
#else
    constexpr int Rounds = 6;
#endif
    struct Case {
        std::unique_ptr<ProcessState> initial;
        std::unique_ptr<ProcessState> expected;
    };
    std::vector<Case> cases;
    for (const bool mode_q : {false, true}) {
        auto initial = bench_plant(mode_q);
        initial->D_Ext_Last = mode_q ? 3.55 : 3.62;
        auto expected = copy_of(*initial);
        Search_Node_Mesh_Reference(*expected);
        cases.push_back({std::move(initial), std::move(expected)});
    }
    std::vector<std::string> failures(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < failures.size(); ++t) {
        threads.emplace_back([&, t] {
            const Case& c = cases[t % 2];
            const unsigned count = t < 2 ? 1 : 3;
            for (int round = 0; round < Rounds && failures[t].empty(); ++round) {
                auto ps = copy_of(*c.initial);
                Search_Node_Mesh_Fast(*ps, count);
                failures[t] = differences(*c.expected, *ps);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (size_t t = 0; t < failures.size(); ++t) {
        EXPECT_EQ(failures[t], "") << "thread " << t;
    }
}

// A pool runs one thing at a time: a second start while a run is under way is a fault of the
// program and stops it at once.
TEST(FastSweepPoolDeathTest, StartDuringARunAborts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            FastSweepPool pool(1);
            std::atomic<bool> never{false};
            pool.start(
                1,
                [](void* flag) {
                    wait_until(*static_cast<std::atomic<bool>*>(flag), [](bool set) { return set; });
                },
                &never);
            pool.start(
                1, [](void*) {}, nullptr);
        },
        "start while a run is under way");
}

#ifdef HWY_COMPILE_ONLY_SCALAR
// This build has the kernel for Highway's scalar target alone, so every test above ran on it.
TEST(FastSweep, KernelIsBuiltForTheScalarTargetAlone)
{
    EXPECT_EQ(hwy::SupportedAndGeneratedTargets(), std::vector<int64_t>{HWY_SCALAR});
    EXPECT_EQ(sweep_lanes_target(), HWY_SCALAR);
}
#endif

struct EdgeCase {
    const char* name;
    void (*change)(ProcessState&);
};

// By its name, not as the bytes of a name pointer and a function pointer.
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

// Edge cases of the plant, the controller and the carried values, each in both modes and
// with the controller on and off.
const EdgeCase edge_cases[] = {
    {"plain", [](ProcessState&) {}},
    {"output 0",
     [](ProcessState& ps) {
         ps.Weigth = 0;
         derive(ps);
     }},
    {"output infinite",
     [](ProcessState& ps) {
         ps.Density = 0;
         derive(ps);
     }},
    {"output NaN",
     [](ProcessState& ps) {
         ps.Weigth = 0;
         ps.Density = 0;
         derive(ps);
     }},
    {"Mark 0",
     [](ProcessState& ps) {
         ps.Marker = 0;
         derive(ps);
     }},
    {"Mark 4095",
     [](ProcessState& ps) {
         ps.Marker = 1;
         derive(ps);
     }},
    {"no bore, Mark 0 (D_End 0)",
     [](ProcessState& ps) {
         ps.D_Int = 0;
         ps.D_Int_Err = 0;
         ps.Marker = 0;
         derive(ps);
     }},
    {"carried NaN diameter", [](ProcessState& ps) { ps.D_Ext_Last = NaN; }},
    {"carried infinite diameter", [](ProcessState& ps) { ps.D_Ext_Last = Inf; }},
    {"carried -infinite diameter, Kd 0",
     [](ProcessState& ps) {
         ps.D_Ext_Last = -Inf;
         ps.D_Factor = 0;
     }},
    {"carried NaN integrator and output",
     [](ProcessState& ps) {
         ps.sumError = NaN;
         ps.pid_out_msk = NaN;
     }},
    {"carried infinite integrator",
     [](ProcessState& ps) {
         ps.sumError = Inf;
         ps.pid_out_msk = -Inf;
     }},
    {"carried output 0.5",
     [](ProcessState& ps) {
         ps.pid_out_msk = 0.5;
         ps.sumError = -0.02;
     }},
    {"Kp 0", [](ProcessState& ps) { ps.P_Factor = 0; }},
    {"Ki 0", [](ProcessState& ps) { ps.I_Factor = 0; }},
    {"all gains 0",
     [](ProcessState& ps) {
         ps.P_Factor = 0;
         ps.I_Factor = 0;
         ps.D_Factor = 0;
     }},
    {"high gains",
     [](ProcessState& ps) {
         ps.P_Factor = 4999;
         ps.I_Factor = 4999;
         ps.D_Factor = 999;
     }},
    // The actuator cannot reach the set point at the top: saturation at code 4095.
    {"shortfall at the top",
     [](ProcessState& ps) {
         ps.Speed_Max = 5;
         ps.Weigth = 1000;
         ps.Density = 0.9;
         derive(ps);
     }},
    // Codes near 0 at the bottom, and a plant far from the nominal one.
    {"low codes, large deviations",
     [](ProcessState& ps) {
         ps.Speed_Max = 500;
         ps.Weigth = 5;
         ps.D_Int_Err = -25;
         ps.Speed_Max_Err = 25;
         ps.Power_Q_Max_Err = -25;
         derive(ps);
     }},
};

std::unique_ptr<ProcessState> random_set(int n);

// One set index of the sweep as the straightforward computation runs it: the raw amplitude
// (-1 when saturated) and the result of the last controller call, which the lanes must give
// to the last bit (the whole computation shows that result only in Free_Control).
struct SetIndexOutcome {
    double amplitude;
    double last_output;
};

SetIndexOutcome straightforward_set_index(ProcessState& scratch, const ComputationInputs& in, int k)
{
    if (!controller_acts(scratch.data_Point_Ky_out[k])) {
        return {-1, NaN};  // no controller call acts here; the test's claim says the same
    }
    const double amplitude = run_set_index(scratch, in, k).amplitude;
    return {amplitude, scratch.pid_out_msk};
}

struct LaneTestClaims {
    const ProcessState* ps;
    std::atomic<int> next{1};
};

bool claim_for_test(const SweepJob& job, SweepSeedBatch& batch, int wanted)
{
    auto& claims = *static_cast<LaneTestClaims*>(job.claim_context);
    const int first = claims.next.fetch_add(wanted);
    if (first > Full_Scale) {
        return false;
    }
    batch.count = 0;
    for (int k = first; k < std::min(first + wanted, Full_Scale + 1); ++k) {
        const double base = claims.ps->data_Point_Ky_out[k];
        if (!controller_acts(base)) {
            job.amplitude[k] = -1;
            job.last_output[k] = NaN;  // no controller call acts here
            continue;
        }
        const LoopTerms terms = loop_terms(job.in, k);
        batch.seeds[batch.count++] = {k, base, terms.g, terms.Koeff_1, terms.D_End};
    }
    return true;
}

// Every lane's amplitude and last controller result against the straightforward run of its set
// index (the base codes of ps, the inputs in), on every SIMD target.
void expect_lanes_match_straightforward(const ProcessState& ps, const ComputationInputs& in,
                                        const std::string& what)
{
    auto scratch = copy_of(ps);
    std::vector<SetIndexOutcome> expected(Array_Size);
    for (int k = 1; k <= Full_Scale; ++k) {
        expected[k] = straightforward_set_index(*scratch, in, k);
    }
    std::vector<double> amplitude(Array_Size);
    std::vector<double> last_output(Array_Size);
    SweepJob job;
    job.in = in;
    job.amplitude = amplitude.data();
    job.last_output = last_output.data();
    job.claim = claim_for_test;
    for (const int64_t target : hwy::SupportedAndGeneratedTargets()) {
        hwy::SetSupportedTargetsForTest(target);
        LaneTestClaims claims{&ps};
        job.claim_context = &claims;
        std::fill(amplitude.begin(), amplitude.end(), 0.0);
        std::fill(last_output.begin(), last_output.end(), 0.0);
        run_sweep_lanes(job);
        int shown = 0;
        for (int k = 1; k <= Full_Scale && shown < 3; ++k) {
            if (!same_bits(expected[k].amplitude, amplitude[k]) ||
                !same_bits(expected[k].last_output, last_output[k])) {
                ADD_FAILURE() << hwy::TargetName(target) << ", " << what << ", k " << k << ": amplitude "
                              << expected[k].amplitude << " vs " << amplitude[k] << ", output "
                              << expected[k].last_output << " vs " << last_output[k];
                ++shown;
            }
        }
    }
    hwy::SetSupportedTargetsForTest(0);
}

TEST(FastSweepLanes, EveryLaneEndsWithTheStraightforwardBits)
{
    for (const int set : Lane_Test_Sets) {
        auto ps = set < 0 ? bench_plant(set == -1) : random_set(set);
        ps->Select_Graph |= Pid_On;
        ps->D_Ext_Last = ps->D_Ext * 0.98;
        ps->sumError = 0.003;
        steady_state_characteristics(*ps);
        const ComputationInputs in = prepare_closed_loop(*ps);
        expect_lanes_match_straightforward(*ps, in, "set " + std::to_string(set));
    }
}

// A code that lands exactly on n + 0.5, which no sweep of a real plant meets: with Mark 0 the
// V-actuated scheduling factor is exactly 1 (Koeff_1 0, D_End the square root of Koeff_0), and with
// Kp = Kd = 0 and Ki 1 the integrator, clamped at 2047.5, is the whole output. A product that
// stays too thick drives it there during the noise window, so the next code is base + 2047.5
// from then on, and rounding it half up or half down moves the smallest diameter of the window.
TEST(FastSweepLanes, CodeOnAnExactHalfRoundsUp)
{
    constexpr double Base = 1000;
    auto ps = std::make_unique<ProcessState>();
    ps->Select_Graph = Pid_On;
    ps->D_Ext = 1.5;
    ps->I_Factor = 1;
    ps->maxSumError = 2047.5 / ps->I_Factor;
    ps->Koeff_0 = 1e-6;
    ps->D_Ext_Last = 3;
    for (int k = 990; k <= 1010; ++k) {
        ps->data_Point_Ky_out[k] = Base;  // the other set indexes have code 0 and saturate at once
    }
    ComputationInputs in;
    in.pid_on = true;
    in.Power_Q_Max = 1;
    in.Speed_Max = 1;
    in.Koeff_0 = ps->Koeff_0;
    in.f1_Speed_Max = 1.0 / Full_Scale;
    in.f1_Power_Q_Max = 0.0126 / Full_Scale / 1000;
    in.D_Ext = ps->D_Ext;
    in.I_Factor = ps->I_Factor;
    in.maxSumError = ps->maxSumError;
    in.D_Ext_Last = ps->D_Ext_Last;

    // The case does what it is for: the straightforward run ends on the half, rounded up, after a
    // diameter of the window that came before it.
    auto scratch = copy_of(*ps);
    const SetIndexRun run = run_set_index(*scratch, in, 1000);
    ASSERT_EQ(run.steps, 2047);
    EXPECT_EQ(scratch->temp_1_pid, Base + 2047.5);
    const double g = loop_terms(in, 1000).g;
    const double rounded_up = plant_diameter(false, Base + 2048, g, in.f1_Speed_Max, in.f1_Power_Q_Max, 0);
    EXPECT_EQ(bits(scratch->data_Point_Kz_out[2047]), bits(rounded_up));
    EXPECT_GT(scratch->data_Point_Kz_out[1024], rounded_up);
    EXPECT_EQ(bits(run.amplitude), bits(scratch->data_Point_Kz_out[1024] - rounded_up));

    expect_lanes_match_straightforward(*ps, in, "code on a half");
}

class FastSweepEdgeCase : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(FastSweepEdgeCase, MatchesInBothModesWithAndWithoutController)
{
    const EdgeCase& edge = GetParam();
    for (const bool mode_q : {false, true}) {
        for (const bool pid_on : {true, false}) {
            auto ps = bench_plant(mode_q);
            edge.change(*ps);
            ps->Select_Graph = (mode_q ? Mode_Q : 0) | (pid_on ? Pid_On : 0);
            expect_same_as_reference(*ps,
                                     std::string(edge.name) + (mode_q ? ", Q" : ", V") +
                                         (pid_on ? ", controller on" : ", controller off"),
                                     1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FastSweep, FastSweepEdgeCase, ::testing::ValuesIn(edge_cases),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c != 0; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

// A value of a spin box: a whole number of its steps within its range.
double spin_value(std::mt19937_64& random, double minimum, double maximum, double step)
{
    const auto steps = static_cast<int64_t>(std::llround((maximum - minimum) / step));
    std::uniform_int_distribution<int64_t> pick(0, steps);
    return minimum + static_cast<double>(pick(random)) * step;
}

// Random parameter sets. Every fifth takes each spin box anywhere in its range, which mostly
// saturates everywhere; the others take a plant whose actuator reaches the set point over much
// of the scale and gains around those of a working loop, so that long runs, the noise and the
// stable range's edges come into play. Some run without the controller.
std::unique_ptr<ProcessState> random_set(int n)
{
    std::mt19937_64 random(0x5eed0000u + static_cast<unsigned>(n));
    std::uniform_int_distribution<int> coin(0, 1);
    std::uniform_real_distribution<double> unit(0, 1);
    auto ps = std::make_unique<ProcessState>();
    const bool mode_q = coin(random) != 0;
    ps->Select_Graph = (mode_q ? Mode_Q : 0) | (n % 7 != 3 ? Pid_On : 0);
    ps->D_Ext = spin_value(random, 0.1, 99.99, 0.01);
    ps->D_Int = std::min(spin_value(random, 0, 99.98, 0.01), ps->D_Ext - 0.01);
    if (coin(random) != 0) {  // thick walls as well as thin ones
        ps->D_Int = std::floor(ps->D_Ext * unit(random) * 100) / 100;
    }
    ps->Speed_Max = spin_value(random, 0.1, 500, 0.1);
    ps->Marker = unit(random);
    ps->D_Ext_Last = ps->D_Ext * (0.9 + 0.2 * unit(random));
    ps->sumError = (unit(random) - 0.5) * 0.1;
    ps->pid_out_msk = (unit(random) - 0.5) * 4;
    ps->Free_Control = 12.5;
    if (n % 5 == 0) {
        ps->D_Int_Err = spin_value(random, -25, 25, 0.1);
        ps->Speed_Max_Err = spin_value(random, -25, 25, 0.1);
        ps->Power_Q_Max_Err = spin_value(random, -25, 25, 0.1);
        ps->P_Factor = spin_value(random, 0, 4999, 1);
        ps->I_Factor = spin_value(random, 0, 4999, 1);
        ps->D_Factor = spin_value(random, 0, 999, 1);
        ps->Weigth = spin_value(random, 0, 1000, 0.01);
        ps->Density = spin_value(random, 0, 100, 0.01);
    } else {
        ps->D_Int_Err = spin_value(random, -3, 3, 0.1);
        ps->Speed_Max_Err = spin_value(random, -5, 5, 0.1);
        ps->Power_Q_Max_Err = spin_value(random, -5, 5, 0.1);
        // The fraction of full scale that the actuator needs at the top set index.
        const double reach = 0.3 + 0.9 * unit(random);
        const double r_o = ps->D_Ext * 0.0005;
        const double r_i = ps->D_Int * 0.0005;
        const double ring_area = (r_o * r_o - r_i * r_i) * Pi;
        const double output = mode_q ? ring_area * ps->Speed_Max / reach : reach * ring_area * ps->Speed_Max;
        ps->Density = spin_value(random, 0.5, 2.5, 0.01);
        ps->Weigth = std::clamp(std::round(output * 60 * ps->Density * 1000 * 100) / 100, 0.01, 1000.0);
        const double scale = 3.6 / ps->D_Ext;
        auto gain = [&](double top) { return std::floor(unit(random) * unit(random) * top * scale); };
        ps->P_Factor = gain(100);
        ps->I_Factor = gain(500);
        ps->D_Factor = gain(50);
    }
    derive(*ps);
    return ps;
}

class FastSweepRandomSet : public ::testing::TestWithParam<int> {};

TEST_P(FastSweepRandomSet, Matches)
{
    const auto ps = random_set(GetParam());
    std::ostringstream what;
    what.precision(17);
    what << "random set " << GetParam() << ": mode " << ps->Select_Graph << " D " << ps->D_Ext << " d "
         << ps->D_Int << " V " << ps->Speed_Max << " errs " << ps->D_Int_Err << '/' << ps->Speed_Max_Err
         << '/' << ps->Power_Q_Max_Err << " PID " << ps->P_Factor << '/' << ps->I_Factor << '/'
         << ps->D_Factor << " W " << ps->Weigth << " rho " << ps->Density << " Mark " << ps->Mark;
    expect_same_as_reference(*ps, what.str(), 2);
}

INSTANTIATE_TEST_SUITE_P(FastSweep, FastSweepRandomSet, ::testing::Range(0, Random_Sets));

}  // namespace
