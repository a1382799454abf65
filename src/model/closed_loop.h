#pragma once
// Pieces of the closed-loop computation shared by every implementation of the sweep.
#include <cmath>

#include "model/process_state.h"

// Set variable and gain-scheduling terms of one simulation.
struct LoopTerms {
    double g;        // real value of the set variable
    double Koeff_1;
    double D_End;
};

// Terms of the sweep simulation at set index k (1..4095).
inline LoopTerms sweep_terms(const ProcessState& ps, int k)
{
    const double set = k;
    if ((ps.Select_Graph & Mode_Q) == 0) {
        const double w = ((static_cast<double>(ps.Mark) / Full_Scale) * ps.Power_Q_Max) / ps.Speed_Max;
        return {set * ps.f1_Power_Q_Max, w * Full_Scale, std::sqrt(ps.Koeff_0 + w)};
    }
    const double w = (ps.Power_Q_Max * Full_Scale) / (set * ps.Speed_Max);
    return {set * ps.f1_Speed_Max, w * 0.0002442002442002442, std::sqrt(ps.Koeff_0 + w)};
}

// Terms of the time response at the operating point Mark; g is temp_2_pid.
inline LoopTerms response_terms(const ProcessState& ps)
{
    const double mark = ps.Mark;
    if ((ps.Select_Graph & Mode_Q) == 0) {
        const double w = ((mark / Full_Scale) * ps.Power_Q_Max) / ps.Speed_Max;
        return {mark * ps.f1_Power_Q_Max, w * Full_Scale, std::sqrt(ps.Koeff_0 + w)};
    }
    const double w = (ps.Power_Q_Max * Full_Scale) / (mark * ps.Speed_Max);
    return {mark * ps.f1_Speed_Max, w * 0.0002442002442002442, std::sqrt(ps.Koeff_0 + w)};
}

// Area of the real inner bore, m^2 (the exact double factor 0.0005 belongs here).
inline double real_inner_area(const ProcessState& ps)
{
    const double r = ps.D_Int_Err_L * Radius_Factor_D;
    return (r * r) * Pi;
}

// Diameter (mm) of the simulated plant for actuator code t and set variable g.
inline double plant_diameter(bool mode_q, double t, double g, double f1_Speed_Max,
                             double f1_Power_Q_Max, double inner_area)
{
    if (!mode_q) {
        return std::sqrt(((g / (t * f1_Speed_Max)) + inner_area) / Pi) * 2000;
    }
    return std::sqrt((((t * f1_Power_Q_Max) / g) + inner_area) / Pi) * 2000;
}

// The actuator code applied in a step: rounded, then limited to 1..4095 (NaN passes).
inline double applied_code(double temp_1_pid)
{
    double t = round_half_up(temp_1_pid);
    if (t < 1) {
        t = 1;
    } else if (t > Full_Scale) {
        t = Full_Scale;
    }
    return t;
}

// Stage 3: controller limits, plant values; returns the saved integrator and output (s0, p0).
struct CarriedStart {
    double s0;
    double p0;
};
CarriedStart prepare_closed_loop(ProcessState& ps);

// Stage 6 and 7: the time response at Mark and the end effects of the computation.
void time_response_and_finish(ProcessState& ps, CarriedStart start);
