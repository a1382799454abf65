/*
 * Computes one PID step around the base code Limit_Out, cuts the correction so that their sum
 * stays within 0 to 4095, then scales it by a gain taken from the resulting code. The integrator
 * and last process value carry over in the state, so calls must follow sampling order.
 */
#include "model/pid_controller.h"

#include <cmath>

namespace dc::model {

double pid_Controller(ProcessState& ps, double setPoint, double processValue, uint32_t& Sign)
{
    if (!controller_acts(ps.Limit_Out)) {
        Sign = 1;
        return 0;
    }
    Sign = 0;
    const bool mode_q = (ps.Select_Graph & Mode_Q) != 0;

    double e = mode_q ? setPoint - processValue : processValue - setPoint;

    double p = 0;
    if (ps.P_Factor != 0) {
        // This limit also bounds what the integrator adds below, but only while P_Factor is
        // nonzero.
        if (e > ps.maxError) {
            e = ps.maxError;
        } else if (e < -ps.maxError) {
            e = -ps.maxError;
        }
        p = ps.P_Factor * e;
    }

    double i = 0;
    if (ps.I_Factor != 0) {
        double s = ps.sumError + e;
        if (s > ps.maxSumError) {
            s = ps.maxSumError;
        } else if (s < -ps.maxSumError) {
            s = -ps.maxSumError;
        }
        ps.sumError = s;
        i = ps.I_Factor * s;
    }

    // Derivative on the process value, with the sign of the error.
    const double d = mode_q ? (ps.lastProcessValue - processValue) * ps.D_Factor
                            : (processValue - ps.lastProcessValue) * ps.D_Factor;
    ps.lastProcessValue = processValue;

    double u = (d + i) + p;

    double c = ps.Limit_Out + u;
    if (c < 0) {
        u = u - c;
        c = 0;
        Sign = 1;
    } else if (c > Full_Scale) {
        // With Limit_Out 4000 and u 200, c is 4200, so u drops by 105 to 95.
        u = u - (c - Full_Scale);
        c = Full_Scale;
        Sign = 1;
    }

    double y;
    if (ps.D_End == 0) {
        y = 0;
    } else if (!mode_q) {
        // A code of 0 would divide by zero below; u is already fixed and stays unchanged.
        if (c == 0) {
            c = 1;
        }
        y = (ps.D_End / std::sqrt((ps.Koeff_1 / c) + ps.Koeff_0)) * u;
    } else {
        y = (ps.D_End / std::sqrt((ps.Koeff_1 * c) + ps.Koeff_0)) * u;
    }

    ps.pid_out_msk = y;
    ps.Free_Control = (y * 100) / Full_Scale;
    return y;
}

}  // namespace dc::model
