#include "model/closed_loop.h"

#include <algorithm>
#include <iterator>

namespace dc::model {

ComputationInputs prepare_closed_loop(ProcessState& ps)
{
    if ((ps.Select_Graph & Pid_On) == 0) {
        ps.sumError = 0;
        ps.pid_out_msk = 0;
    }
    // A gain of 0 keeps the limit of an earlier computation; the controller ignores it then.
    if (ps.P_Factor != 0) {
        ps.maxError = 1023.75 / ps.P_Factor;
    }
    if (ps.I_Factor != 0) {
        ps.maxSumError = 2047.5 / ps.I_Factor;
    }
    ps.D_Int_Err_L = ((ps.D_Int_Err * ps.D_Int) / 100) + ps.D_Int;
    ps.f1_Speed_Max = (((ps.Speed_Max_Err * ps.Speed_Max) / 100) + ps.Speed_Max) / Full_Scale;
    ps.f1_Power_Q_Max = (ps.Power_Q_Max + ((ps.Power_Q_Max_Err * ps.Power_Q_Max) / 100)) / Full_Scale;
    const double r_n = ps.D_Int * Radius_Factor_F;
    ps.Koeff_0 = (r_n * r_n) * Pi;
    std::fill(std::begin(ps.data_Point_Control_Error), std::end(ps.data_Point_Control_Error), 0.0);

    return computation_inputs(ps);
}

namespace {

// Peak-to-peak diameter over the second half of a run (steps 1024..2047). Both ends start at
// step 1024; a later one replaces only when strictly smaller or larger.
double noise_amplitude(const double* run)
{
    double lo = run[1024];
    double hi = run[1024];
    for (int s = 1025; s <= 2047; ++s) {
        if (run[s] < lo) {
            lo = run[s];
        }
        if (run[s] > hi) {
            hi = run[s];
        }
    }
    return hi - lo;
}

}  // namespace

SetIndexRun run_set_index(ProcessState& ps, const ComputationInputs& in, int k)
{
    uint32_t saturated = 0;
    ps.sumError = in.s0;
    ps.pid_out_msk = in.p0;
    ps.lastProcessValue = in.D_Ext_Last;
    ps.data_Point_Control_Error[0] = in.D_Ext_Last;
    ps.Limit_Out = ps.data_Point_Ky_out[k];
    ps.temp_1_pid = ps.Limit_Out;

    const LoopTerms terms = loop_terms(in, k);
    ps.Koeff_1 = terms.Koeff_1;
    ps.D_End = terms.D_End;

    for (int s = 1; s <= 2047; ++s) {
        ps.data_Point_Kz_out[s] = closed_loop_step(ps, in, terms.g, saturated);
        if (saturated != 0) {
            return {-1, s};
        }
    }
    return {noise_amplitude(ps.data_Point_Kz_out), 2047};
}

void time_response_and_finish(ProcessState& ps, const ComputationInputs& in, double* codes)
{
    ps.sumError = in.s0;
    ps.pid_out_msk = in.p0;
    const LoopTerms terms = loop_terms(in, in.Mark);
    ps.temp_2_pid = terms.g;
    ps.Koeff_1 = terms.Koeff_1;
    ps.D_End = terms.D_End;

    // Mark never exceeds 4095 with the ranges the window keeps; the bound keeps the read inside.
    ps.Limit_Out = ps.data_Point_Ky_out[std::min<uint32_t>(ps.Mark, Full_Scale)];
    ps.temp_1_pid = ps.Limit_Out + in.p0;
    ps.lastProcessValue = in.D_Ext_Last;
    ps.data_Point_Kz_out[0] = in.D_Ext_Last;

    uint32_t saturated = 0;  // passed to the controller, never looked at here
    for (int s = 1; s < Array_Size; ++s) {
        if (codes != nullptr) {
            codes[s] = applied_code(ps.temp_1_pid);  // what the step below applies
        }
        ps.data_Point_Kz_out[s] = closed_loop_step(ps, in, ps.temp_2_pid, saturated);
    }

    ps.D_Ext_Last = ps.data_Point_Kz_out[Full_Scale];
    ps.Run_Calc = 0;
    ps.i_mouse |= Calc_Done;
    ps.Redraw_Sign = true;
}

}  // namespace dc::model
