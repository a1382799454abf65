#pragma once
// What the closed-loop simulations of one computation read, as one plain value. The
// preparation takes it from the record; nothing changes it while the computation runs, so the
// sweep's helper threads read this value and never the record.

#include <cmath>

#include "model/process_state.h"

struct LoopInputs {
    bool mode_q = false;
    bool pid_on = false;
    double Mark = 0;  // the operating point's code, as a double
    double Power_Q_Max = 0;
    double Speed_Max = 0;
    double Koeff_0 = 0;
    double f1_Speed_Max = 0;
    double f1_Power_Q_Max = 0;
    double inner_area = 0;  // real inner area of the plant, m^2
    // The controller's settings.
    double D_Ext = 0;
    double P_Factor = 0;
    double I_Factor = 0;
    double D_Factor = 0;
    double maxError = 0;
    double maxSumError = 0;
    // Start of every simulation: the saved integrator and output, and the carried diameter.
    double s0 = 0;
    double p0 = 0;
    double D_Ext_Last = 0;
};

// Set variable and gain-scheduling terms of one simulation.
struct LoopTerms {
    double g;  // real value of the set variable
    double Koeff_1;
    double D_End;
};

// The terms of the simulation at the set variable's code `set`: a set index k of the sweep, or
// Mark for the time response. In the V-actuated mode the scheduling comes from the output at
// Mark whatever the set index; in the Q-actuated mode from the speed at `set`.
inline LoopTerms loop_terms(const LoopInputs& in, double set)
{
    if (!in.mode_q) {
        const double w = ((in.Mark / Full_Scale) * in.Power_Q_Max) / in.Speed_Max;
        return {set * in.f1_Power_Q_Max, w * Full_Scale, std::sqrt(in.Koeff_0 + w)};
    }
    const double w = (in.Power_Q_Max * Full_Scale) / (set * in.Speed_Max);
    return {set * in.f1_Speed_Max, w * 0.0002442002442002442, std::sqrt(in.Koeff_0 + w)};
}
