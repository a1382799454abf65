#pragma once
// The parameter sets that every benchmark of the computation and many model tests run on.
#include <bit>
#include <cstdint>
#include <memory>

#include "model/derived_values.h"
#include "model/process_state.h"

// V-actuated: the plant 3.6/2 mm, 100 kg/h at 1.25 g/cm^3, PID 20/100/10; nearly every set
// index runs its full 2047 steps.
inline void load_v_actuated_set(dc::model::ProcessState& ps)
{
    ps = dc::model::ProcessState{};
    ps.Select_Graph = dc::model::Pid_On;
    ps.D_Ext = 3.6;
    ps.D_Int = 2;
    ps.Speed_Max = 250;
    ps.Scale_M = 1;
    ps.D_Int_Err = 2;
    ps.Speed_Max_Err = -3;
    ps.Power_Q_Max_Err = 4;
    ps.P_Factor = 20;
    ps.I_Factor = 100;
    ps.D_Factor = 10;
    ps.Marker = 0.5;
    ps.Weigth = 100;
    ps.Density = 1.25;
    ps.pid_out_msk = 0;
    ps.sumError = 0;
    ps.D_Ext_Last = 3.6;
    // Derived as at start-up: Mark is 2048 (0.5 * 4095 = 2047.5 rounds up).
    ps.Power_Q_Max = dc::model::power_q_max(ps.Weigth, ps.Density);
    ps.Mark = dc::model::mark_from_marker(ps.Marker);
    ps.Redraw_Sign = false;
}

// Q-actuated: the same plant with the extruder as actuator.
inline void load_q_actuated_set(dc::model::ProcessState& ps)
{
    load_v_actuated_set(ps);
    ps.Select_Graph = dc::model::Pid_On | dc::model::Mode_Q;
    ps.Speed_Max = 150;
}

// One of the two sets in a record of its own (the record is too large for the stack).
inline std::unique_ptr<dc::model::ProcessState> bench_plant(bool mode_q)
{
    auto ps = std::make_unique<dc::model::ProcessState>();
    if (mode_q) {
        load_q_actuated_set(*ps);
    } else {
        load_v_actuated_set(*ps);
    }
    return ps;
}

inline uint64_t bits(double x) { return std::bit_cast<uint64_t>(x); }
inline double from_bits(uint64_t b) { return std::bit_cast<double>(b); }
