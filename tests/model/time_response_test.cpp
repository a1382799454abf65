// The time response alone against the whole computation: the same bits in the response, the
// carried values and what the response reads of the steady-state stage, in both modes, with the
// controller on and off, from carried controller state and through chains of computations; the
// codes it reports are those whose diameters the response holds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/closed_loop.h"
#include "model/derived_values.h"
#include "model/search_node_mesh.h"
#include "model/time_response.h"
#include "support/model_sets.h"

using dc::model::applied_code;
using dc::model::Array_Size;
using dc::model::compute_time_response;
using dc::model::controller_acts;
using dc::model::Full_Scale;
using dc::model::mark_from_marker;
using dc::model::Mode_Q;
using dc::model::Pid_On;
using dc::model::plant_diameter;
using dc::model::power_q_max;
using dc::model::ProcessState;
using dc::model::real_inner_area;
using dc::model::Search_Node_Mesh;

namespace {

bool same_bits(double a, double b) { return (std::isnan(a) && std::isnan(b)) || bits(a) == bits(b); }

// The fields the response-only computation promises to leave as the whole one does.
void expect_same_response(const ProcessState& whole, const ProcessState& alone, bool free_control_too)
{
    int differing = 0;
    for (int s = 0; s < Array_Size; ++s) {
        if (!same_bits(whole.data_Point_Kz_out[s], alone.data_Point_Kz_out[s]) && ++differing <= 3) {
            ADD_FAILURE() << "step " << s << ": " << whole.data_Point_Kz_out[s] << " vs "
                          << alone.data_Point_Kz_out[s];
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_PRED2(same_bits, whole.D_Ext_Last, alone.D_Ext_Last);
    EXPECT_PRED2(same_bits, whole.sumError, alone.sumError);
    EXPECT_PRED2(same_bits, whole.pid_out_msk, alone.pid_out_msk);
    const int mark = static_cast<int>(std::min<uint32_t>(whole.Mark, Full_Scale));
    EXPECT_PRED2(same_bits, whole.data_Point_Ky_out[mark], alone.data_Point_Ky_out[mark]);
    EXPECT_PRED2(same_bits, whole.data_Point_Kx_out[mark], alone.data_Point_Kx_out[mark]);
    for (const auto member :
         {&ProcessState::maxError, &ProcessState::maxSumError, &ProcessState::Koeff_0, &ProcessState::Koeff_1,
          &ProcessState::D_End, &ProcessState::D_Int_Err_L, &ProcessState::f1_Speed_Max,
          &ProcessState::f1_Power_Q_Max, &ProcessState::Limit_Out, &ProcessState::lastProcessValue,
          &ProcessState::temp_1_pid, &ProcessState::temp_2_pid}) {
        EXPECT_PRED2(same_bits, whole.*member, alone.*member);
    }
    if (free_control_too) {
        EXPECT_PRED2(same_bits, whole.Free_Control, alone.Free_Control);
    }
    EXPECT_EQ(whole.Run_Calc, alone.Run_Calc);
    EXPECT_EQ(whole.i_mouse, alone.i_mouse);
    EXPECT_EQ(whole.Redraw_Sign, alone.Redraw_Sign);
}

// The codes reported are the ones applied: each step's diameter is the plant's at that code, and
// the first code is the base code plus the carried output, rounded and limited.
void expect_codes_explain_response(const ProcessState& before, const ProcessState& after, const double* codes)
{
    EXPECT_TRUE(std::isnan(codes[0]));
    const int mark = static_cast<int>(std::min<uint32_t>(after.Mark, Full_Scale));
    const double carried = (before.Select_Graph & Pid_On) != 0 ? before.pid_out_msk : 0;
    EXPECT_PRED2(same_bits, codes[1], applied_code(after.data_Point_Ky_out[mark] + carried));
    const bool mode_q = (after.Select_Graph & Mode_Q) != 0;
    const double inner = real_inner_area(after.D_Int_Err_L);
    int unexplained = 0;
    for (int s = 1; s < Array_Size; ++s) {
        const double code = codes[s];
        const bool whole_code =
            std::isnan(code) || (code >= 1 && code <= Full_Scale && code == std::floor(code));
        const double d =
            plant_diameter(mode_q, code, after.temp_2_pid, after.f1_Speed_Max, after.f1_Power_Q_Max, inner);
        if ((!whole_code || !same_bits(d, after.data_Point_Kz_out[s])) && ++unexplained <= 3) {
            ADD_FAILURE() << "step " << s << ": code " << code << " gives " << d << ", the response holds "
                          << after.data_Point_Kz_out[s];
        }
    }
    EXPECT_EQ(unexplained, 0);
}

// Runs both on copies of `start`, `chain` computations in a row, each from the state the previous
// one left (the controller state carries), and compares after each.
void expect_matches(const ProcessState& start, const std::string& what, int chain = 1)
{
    SCOPED_TRACE(what);
    auto whole = std::make_unique<ProcessState>(start);
    auto alone = std::make_unique<ProcessState>(start);
    std::vector<double> codes(Array_Size);
    for (int n = 0; n < chain; ++n) {
        SCOPED_TRACE("computation " + std::to_string(n + 1));
        whole->Redraw_Sign = false;
        alone->Redraw_Sign = false;
        const auto before = std::make_unique<ProcessState>(*alone);
        // Free_Control: the whole computation's comes from the sweep where the time response
        // made no acting call; alone it stays. Set both apart beforehand so that a copy shows.
        alone->Free_Control = 12345;
        whole->Free_Control = 12345;
        ASSERT_TRUE(Search_Node_Mesh(*whole));
        ASSERT_TRUE(compute_time_response(*alone, codes.data()));
        const bool acted = (alone->Select_Graph & Pid_On) != 0 && controller_acts(alone->Limit_Out);
        expect_same_response(*whole, *alone, acted);
        if (!acted) {
            EXPECT_EQ(alone->Free_Control, 12345);
        }
        expect_codes_explain_response(*before, *alone, codes.data());
        // The next computation starts from the same record on both sides.
        *alone = *whole;
    }
}

struct Case {
    const char* name;
    std::function<void(ProcessState&)> change;
};

const Case cases[] = {
    {"benchmark set", [](ProcessState&) {}},
    {"carried controller state",
     [](ProcessState& ps) {
         ps.pid_out_msk = 0.5;  // the first code is one above the base code
         ps.sumError = -0.004;
         ps.D_Ext_Last = 3.75;
     }},
    {"other deviations and gains",
     [](ProcessState& ps) {
         ps.D_Int_Err = -7.3;
         ps.Speed_Max_Err = 11.2;
         ps.Power_Q_Max_Err = -4.9;
         ps.P_Factor = 55;
         ps.I_Factor = 0;
         ps.D_Factor = 3;
     }},
    {"operating point low on the scale",
     [](ProcessState& ps) {
         ps.Marker = 0.05;
         ps.Mark = mark_from_marker(ps.Marker);
     }},
    {"operating point 0", [](ProcessState& ps) { ps.Marker = 0, ps.Mark = 0; }},
    {"base code at full scale",
     [](ProcessState& ps) {
         ps.Weigth = (ps.Select_Graph & Mode_Q) != 0 ? 20 : 1000;
         ps.Power_Q_Max = power_q_max(ps.Weigth, ps.Density);
     }},
    {"carried diameter not a number", [](ProcessState& ps) { ps.D_Ext_Last = std::nan(""); }},
};

TEST(TimeResponse, MatchesTheWholeComputation)
{
    for (const Case& c : cases) {
        for (const bool mode_q : {false, true}) {
            for (const bool pid_on : {true, false}) {
                auto ps = bench_plant(mode_q);
                c.change(*ps);
                if (!pid_on) {
                    ps->Select_Graph &= ~Pid_On;
                }
                expect_matches(*ps,
                               std::string(c.name) + (mode_q ? ", Q" : ", V") +
                                   (pid_on ? ", controller on" : ", controller off"),
                               3);
            }
        }
    }
}

TEST(TimeResponse, PendingRedrawTouchesNothing)
{
    auto ps = bench_plant(false);
    ps->Redraw_Sign = true;
    ps->Run_Calc = 1;
    const auto before = std::make_unique<ProcessState>(*ps);
    std::vector<double> codes(Array_Size, 7);
    EXPECT_FALSE(compute_time_response(*ps, codes.data()));
    EXPECT_EQ(std::memcmp(before.get(), ps.get(), sizeof(ProcessState)), 0);
    EXPECT_EQ(codes[0], 7);
}

}  // namespace
