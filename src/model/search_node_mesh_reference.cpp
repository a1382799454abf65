#include "model/closed_loop.h"
#include "model/pid_controller.h"
#include "model/search_node_mesh.h"
#include "model/stable_range.h"
#include "model/steady_state.h"

namespace {

// Peak-to-peak diameter over the second half of a run (steps 1024..2047).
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

void sweep_one_set_index(ProcessState& ps, int k, CarriedStart start, bool mode_q, bool pid_on,
                         double inner_area)
{
    uint32_t saturated = 0;
    ps.sumError = start.s0;
    ps.pid_out_msk = start.p0;
    ps.lastProcessValue = ps.D_Ext_Last;
    ps.data_Point_Control_Error[0] = ps.D_Ext_Last;
    ps.Limit_Out = ps.data_Point_Ky_out[k];
    ps.temp_1_pid = ps.Limit_Out;

    const LoopTerms terms = sweep_terms(ps, k);
    ps.Koeff_1 = terms.Koeff_1;
    ps.D_End = terms.D_End;

    for (int s = 1; s <= 2047; ++s) {
        ps.temp_1_pid = applied_code(ps.temp_1_pid);
        const double d = plant_diameter(mode_q, ps.temp_1_pid, terms.g, ps.f1_Speed_Max,
                                        ps.f1_Power_Q_Max, inner_area);
        ps.data_Point_Kz_out[s] = d;  // scratch until the time response overwrites it
        ps.temp_1_pid = ps.Limit_Out;
        if (pid_on) {
            ps.temp_1_pid = pid_Controller(ps, ps.D_Ext, d, saturated) + ps.temp_1_pid;
        }
        if (saturated != 0) {
            ps.data_Point_Control_Error[k] = -1;
            return;
        }
    }
    double amplitude = noise_amplitude(ps.data_Point_Kz_out);
    if (amplitude == 0) {
        amplitude = ps.data_Point_Control_Error[k - 1];
    }
    ps.data_Point_Control_Error[k] = amplitude;
}

}  // namespace

bool Search_Node_Mesh_Reference(ProcessState& ps)
{
    if (ps.Redraw_Sign) {
        return false;
    }
    steady_state_characteristics(ps);
    const CarriedStart start = prepare_closed_loop(ps);

    const bool mode_q = (ps.Select_Graph & Mode_Q) != 0;
    const bool pid_on = (ps.Select_Graph & Pid_On) != 0;
    const double inner_area = real_inner_area(ps);
    for (int k = 1; k <= Full_Scale; ++k) {
        sweep_one_set_index(ps, k, start, mode_q, pid_on, inner_area);
    }
    find_stable_range(ps);
    time_response_and_finish(ps, start);
    return true;
}
