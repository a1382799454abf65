#pragma once
// Parameter sets shared by the model tests.
#include <bit>
#include <cstdint>
#include <memory>

#include "model/derived_values.h"
#include "model/process_state.h"

// The plant of the benchmark: 3.6/2 mm, 100 kg/h at 1.25 g/cm^3, PID 20/100/10.
inline std::unique_ptr<ProcessState> bench_plant(bool mode_q)
{
    auto ps = std::make_unique<ProcessState>();
    ps->Select_Graph = Pid_On | (mode_q ? Mode_Q : 0u);
    ps->D_Ext = 3.6;
    ps->D_Int = 2;
    ps->Speed_Max = mode_q ? 150 : 250;
    ps->Scale_M = 1;
    ps->D_Int_Err = 2;
    ps->Speed_Max_Err = -3;
    ps->Power_Q_Max_Err = 4;
    ps->P_Factor = 20;
    ps->I_Factor = 100;
    ps->D_Factor = 10;
    ps->Marker = 0.5;
    ps->Weigth = 100;
    ps->Density = 1.25;
    ps->D_Ext_Last = 3.6;
    ps->Power_Q_Max = power_q_max(ps->Weigth, ps->Density);
    ps->Mark = 2048;  // 0.5 * 4095 = 2047.5 rounds up
    ps->Redraw_Sign = false;
    return ps;
}

inline uint64_t bits(double x) { return std::bit_cast<uint64_t>(x); }
inline double from_bits(uint64_t b) { return std::bit_cast<double>(b); }
