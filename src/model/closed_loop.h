#pragma once
// The closed-loop simulation, written once: its inputs, one step and the run of one set index.
// The straightforward computation, the time response, the fast sweep's setup, the benchmark and
// the tests all use these.
#include <cmath>
#include <cstdint>

#include "model/computation_inputs.h"
#include "model/pid_controller.h"
#include "model/process_state.h"

namespace dc::model {

// Diameter (mm) of the simulated plant for actuator code t and set variable g.
inline double plant_diameter(bool mode_q, double t, double g, double f1_Speed_Max, double f1_Power_Q_Max,
                             double inner_area)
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

// Stage 3: controller limits and plant values in the record, data_Point_Control_Error cleared;
// returns what the simulations read, the saved integrator and output (s0, p0) included.
ComputationInputs prepare_closed_loop(ProcessState& ps);

// One step of a simulation whose set variable is g: applies the code in temp_1_pid (rounded and
// limited), returns the plant's diameter and leaves the next code in temp_1_pid, Limit_Out plus,
// with the controller on, its correction. `saturated` is the controller's Sign.
//
// The SIMD kernel (RunLanes in fast_sweep_lanes.cpp) is the one deliberate second copy of this
// step and of pid_Controller, operation for operation; a change here must be made there too, and
// the fast sweep's tests compare the two bit for bit.
inline double closed_loop_step(ProcessState& ps, const ComputationInputs& in, double g, uint32_t& saturated)
{
    ps.temp_1_pid = applied_code(ps.temp_1_pid);
    const double d =
        plant_diameter(in.mode_q, ps.temp_1_pid, g, in.f1_Speed_Max, in.f1_Power_Q_Max, in.inner_area);
    ps.temp_1_pid = ps.Limit_Out;
    if (in.pid_on) {
        ps.temp_1_pid = pid_Controller(ps, ps.D_Ext, d, saturated) + ps.temp_1_pid;
    }
    return d;
}

// The sweep's simulation at set index k (stage 4), its diameters in data_Point_Kz_out[1..2047]
// as scratch: the raw peak-to-peak amplitude of steps 1024..2047, or -1 when it saturated (the
// fallback of an amplitude of exactly 0 to the index below is the caller's), and the number of
// steps it simulated. The controller's memory and terms are left in the record as the last step
// left them.
struct SetIndexRun {
    double amplitude;
    int steps;
};
SetIndexRun run_set_index(ProcessState& ps, const ComputationInputs& in, int k);

// Stage 6 and 7: the time response at Mark and the end effects of the computation. With
// `codes`, also the actuator code applied at each step 1..4095 (element 0 is left alone).
void time_response_and_finish(ProcessState& ps, const ComputationInputs& in, double* codes = nullptr);

}  // namespace dc::model
