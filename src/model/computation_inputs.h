#pragma once
// What one computation reads of the record, as one plain value: the parameters and the values
// the preparation derives from them. Nothing changes it while the computation runs, so the
// helper threads of the fast computation read this value and never the record.

#include <cmath>

#include "model/process_state.h"

namespace dc::model {

struct ComputationInputs {
    bool mode_q = false;
    bool pid_on = false;
    double Mark = 0;  // the operating point's code, as a double
    // The nominal plant.
    double D_Ext = 0;  // also the controller's set point
    double D_Int = 0;
    double Speed_Max = 0;
    double Power_Q_Max = 0;
    // The simulated plant and the scheduling, set by the preparation.
    double Koeff_0 = 0;
    double f1_Speed_Max = 0;
    double f1_Power_Q_Max = 0;
    double inner_area = 0;  // real inner area of the plant, m^2
    // The controller's gains and limits.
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

// Area of the real inner bore, m^2 (the exact double factor 0.0005 belongs here).
inline double real_inner_area(double D_Int_Err_L)
{
    const double r = D_Int_Err_L * Radius_Factor_D;
    return (r * r) * Pi;
}

// The inputs as the record holds them now; the prepared values are those of the last
// preparation.
inline ComputationInputs computation_inputs(const ProcessState& ps)
{
    ComputationInputs in;
    in.mode_q = (ps.Select_Graph & Mode_Q) != 0;
    in.pid_on = (ps.Select_Graph & Pid_On) != 0;
    in.Mark = ps.Mark;
    in.D_Ext = ps.D_Ext;
    in.D_Int = ps.D_Int;
    in.Speed_Max = ps.Speed_Max;
    in.Power_Q_Max = ps.Power_Q_Max;
    in.Koeff_0 = ps.Koeff_0;
    in.f1_Speed_Max = ps.f1_Speed_Max;
    in.f1_Power_Q_Max = ps.f1_Power_Q_Max;
    in.inner_area = real_inner_area(ps.D_Int_Err_L);
    in.P_Factor = ps.P_Factor;
    in.I_Factor = ps.I_Factor;
    in.D_Factor = ps.D_Factor;
    in.maxError = ps.maxError;
    in.maxSumError = ps.maxSumError;
    in.s0 = ps.sumError;
    in.p0 = ps.pid_out_msk;
    in.D_Ext_Last = ps.D_Ext_Last;
    return in;
}

// Set variable and gain-scheduling terms of one simulation.
struct LoopTerms {
    double g;  // real value of the set variable
    double Koeff_1;
    double D_End;
};

// The terms of the simulation at the set variable's code `set`: a set index k of the sweep, or
// Mark for the time response. In the V-actuated mode the scheduling comes from the output at
// Mark whatever the set index; in the Q-actuated mode from the speed at `set`.
inline LoopTerms loop_terms(const ComputationInputs& in, double set)
{
    if (!in.mode_q) {
        const double w = ((in.Mark / Full_Scale) * in.Power_Q_Max) / in.Speed_Max;
        return {set * in.f1_Power_Q_Max, w * Full_Scale, std::sqrt(in.Koeff_0 + w)};
    }
    const double w = (in.Power_Q_Max * Full_Scale) / (set * in.Speed_Max);
    return {set * in.f1_Speed_Max, w * 0.0002442002442002442, std::sqrt(in.Koeff_0 + w)};
}

}  // namespace dc::model
