/*
 * Turns each set index into a whole actuator code, then into diameters: first the error that the
 * rounded code leaves, then the characteristic at Mark. The second loop reads the codes that the
 * first one stored in Ky_out, so within a range it has to run after it. The full stage is one call
 * over the whole arrays, followed by filling element 0 of Out.
 */
#include "model/steady_state.h"

#include <cmath>

namespace dc::model {

void steady_state_characteristics(ProcessState& ps)
{
    steady_state_range(computation_inputs(ps), steady_state_arrays(ps), 0, Array_Size);
    ps.data_Point_Out[0] = ps.data_Point_Out[1];
}

SteadyStateArrays steady_state_arrays(ProcessState& ps)
{
    return {ps.data_Point_Kx_out, ps.data_Point_Ky_out, ps.data_Point_Out};
}

void steady_state_range(const ComputationInputs& in, const SteadyStateArrays& out, int begin, int end)
{
    const double r_o = in.D_Ext * Radius_Factor_F;
    const double r_i = in.D_Int * Radius_Factor_D;
    const double ring_area = ((r_o * r_o) * Pi) - ((r_i * r_i) * Pi);
    const double r_n = in.D_Int * Radius_Factor_F;

    for (int k = begin; k < end; ++k) {
        // The order of the factors below fixes the rounding, so cancelling Full_Scale could change
        // the last bits.
        const double set = k;
        double x;
        if (!in.mode_q) {
            x = ((((set * in.Power_Q_Max) / Full_Scale) / ring_area) * Full_Scale) / in.Speed_Max;
        } else {
            x = ((ring_area * ((set * in.Speed_Max) / Full_Scale)) * Full_Scale) / in.Power_Q_Max;
        }
        const uint32_t c = code_from_double(round_half_up(x));
        const double code = c;

        double q;
        double v;
        if (!in.mode_q) {
            q = (set * in.Power_Q_Max) / Full_Scale;
            v = (code * in.Speed_Max) / Full_Scale;
        } else {
            q = (code * in.Power_Q_Max) / Full_Scale;
            v = (set * in.Speed_Max) / Full_Scale;
        }
        // When q or v is 0, d falls back to D_Ext: the error becomes 0 and the division by v is
        // skipped.
        double d;
        if (q == 0 || v == 0) {
            d = in.D_Ext;
        } else {
            d = std::sqrt((((r_n * r_n) * Pi) + (q / v)) / Pi) * 2000;
        }
        out.Kx_out[k] = d - in.D_Ext;
        out.Ky_out[k] = code;
    }

    // Index 0 is left out below because its code is 0, a zero divisor when mode_q is off.
    const double inner_area = (r_n * r_n) * Pi;
    if (!in.mode_q) {
        const double n = in.Mark * in.Power_Q_Max;
        for (int i = begin < 1 ? 1 : begin; i < end; ++i) {
            out.Out[i] = std::sqrt(((n / (in.Speed_Max * out.Ky_out[i])) + inner_area) / Pi) * 2000;
        }
    } else {
        const double n = in.Mark * in.Speed_Max;
        for (int i = begin < 1 ? 1 : begin; i < end; ++i) {
            out.Out[i] = std::sqrt((((out.Ky_out[i] * in.Power_Q_Max) / n) + inner_area) / Pi) * 2000;
        }
    }
}

}  // namespace dc::model
