#include "model/steady_state.h"

#include <cmath>

void steady_state_characteristics(ProcessState& ps)
{
    steady_state_range(ps, 0, Array_Size);
    ps.data_Point_Out[0] = ps.data_Point_Out[1];
}

void steady_state_range(ProcessState& ps, int begin, int end)
{
    const bool mode_q = (ps.Select_Graph & Mode_Q) != 0;
    const double r_o = ps.D_Ext * Radius_Factor_F;
    const double r_i = ps.D_Int * Radius_Factor_D;
    const double ring_area = ((r_o * r_o) * Pi) - ((r_i * r_i) * Pi);
    const double r_n = ps.D_Int * Radius_Factor_F;

    for (int k = begin; k < end; ++k) {
        const double set = k;
        double x;
        if (!mode_q) {
            x = ((((set * ps.Power_Q_Max) / Full_Scale) / ring_area) * Full_Scale) / ps.Speed_Max;
        } else {
            x = ((ring_area * ((set * ps.Speed_Max) / Full_Scale)) * Full_Scale) / ps.Power_Q_Max;
        }
        const uint32_t c = code_from_double(round_half_up(x));
        const double code = c;

        double q;
        double v;
        if (!mode_q) {
            q = (set * ps.Power_Q_Max) / Full_Scale;
            v = (code * ps.Speed_Max) / Full_Scale;
        } else {
            q = (code * ps.Power_Q_Max) / Full_Scale;
            v = (set * ps.Speed_Max) / Full_Scale;
        }
        double d;
        if (q == 0 || v == 0) {
            d = ps.D_Ext;
        } else {
            d = std::sqrt((((r_n * r_n) * Pi) + (q / v)) / Pi) * 2000;
        }
        ps.data_Point_Kx_out[k] = d - ps.D_Ext;
        ps.data_Point_Ky_out[k] = code;
    }

    const double inner_area = (r_n * r_n) * Pi;
    const double mark = ps.Mark;
    if (!mode_q) {
        const double n = mark * ps.Power_Q_Max;
        for (int i = begin < 1 ? 1 : begin; i < end; ++i) {
            ps.data_Point_Out[i] =
                std::sqrt(((n / (ps.Speed_Max * ps.data_Point_Ky_out[i])) + inner_area) / Pi) * 2000;
        }
    } else {
        const double n = mark * ps.Speed_Max;
        for (int i = begin < 1 ? 1 : begin; i < end; ++i) {
            ps.data_Point_Out[i] =
                std::sqrt((((ps.data_Point_Ky_out[i] * ps.Power_Q_Max) / n) + inner_area) / Pi) * 2000;
        }
    }
}
