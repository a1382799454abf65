#include "model/closed_loop.h"

#include <algorithm>
#include <iterator>

#include "model/pid_controller.h"

CarriedStart prepare_closed_loop(ProcessState& ps)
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

    const CarriedStart start{ps.sumError, ps.pid_out_msk};
    std::fill(std::begin(ps.data_Point_Control_Error), std::end(ps.data_Point_Control_Error), 0.0);
    return start;
}

void time_response_and_finish(ProcessState& ps, CarriedStart start)
{
    const bool mode_q = (ps.Select_Graph & Mode_Q) != 0;
    const bool pid_on = (ps.Select_Graph & Pid_On) != 0;
    const double inner_area = real_inner_area(ps);

    ps.sumError = start.s0;
    ps.pid_out_msk = start.p0;
    const LoopTerms terms = response_terms(ps);
    ps.temp_2_pid = terms.g;
    ps.Koeff_1 = terms.Koeff_1;
    ps.D_End = terms.D_End;

    // Mark never exceeds 4095 with the ranges the window keeps; the bound keeps the read inside.
    ps.Limit_Out = ps.data_Point_Ky_out[std::min<uint32_t>(ps.Mark, Full_Scale)];
    ps.temp_1_pid = ps.Limit_Out + start.p0;
    ps.lastProcessValue = ps.D_Ext_Last;
    ps.data_Point_Kz_out[0] = ps.D_Ext_Last;

    uint32_t saturated = 0;  // passed to the controller, never looked at here
    for (int s = 1; s < Array_Size; ++s) {
        ps.temp_1_pid = applied_code(ps.temp_1_pid);
        const double d = plant_diameter(mode_q, ps.temp_1_pid, ps.temp_2_pid, ps.f1_Speed_Max,
                                        ps.f1_Power_Q_Max, inner_area);
        ps.data_Point_Kz_out[s] = d;
        ps.temp_1_pid = ps.Limit_Out;
        if (pid_on) {
            ps.temp_1_pid = pid_Controller(ps, ps.D_Ext, d, saturated) + ps.temp_1_pid;
        }
    }

    ps.D_Ext_Last = ps.data_Point_Kz_out[Full_Scale];
    ps.Run_Calc = 0;
    ps.i_mouse |= Calc_Done;
    ps.Redraw_Sign = true;
}
