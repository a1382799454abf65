#include "model/fast_sweep.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "model/closed_loop.h"
#include "model/fast_sweep_lanes.h"
#include "model/fast_sweep_pool.h"
#include "model/stable_range.h"
#include "model/steady_state.h"

namespace {

// The controller's base-code guard: a base code at either end saturates at the first step.
bool controller_acts(double base_code) { return !(base_code <= 0 || base_code >= Full_Scale); }

// The steady-state stage is shared out in runs of this many indexes.
constexpr int Steady_State_Chunk = 256;

// Shared by the threads of one computation; kept for the life of the process so that no
// computation allocates.
struct SweepRun {
    ProcessState* ps = nullptr;
    std::atomic<int> next_steady_index{0};
    std::atomic<int> steady_indexes_done{0};
    std::atomic<bool> ready{false};  // set once the job below is filled in
    std::atomic<int> next_set_index{1};
    SweepJob job;
    double last_output[Array_Size] = {};
};

// Hands out the next run of set indexes. Those whose base code fails the guard are settled
// here (-1); the others get their terms of the sweep. It reads only fields that the time
// response, which runs meanwhile on the calling thread, leaves alone.
bool claim_set_indexes(const SweepJob& job, SweepSeedBatch& batch, int wanted)
{
    SweepRun& run = *static_cast<SweepRun*>(job.claim_context);
    wanted = std::clamp(wanted, 1, Seed_Batch_Capacity);
    const int first = run.next_set_index.fetch_add(wanted, std::memory_order_relaxed);
    if (first > Full_Scale) {
        return false;
    }
    const int end = std::min(first + wanted, Full_Scale + 1);
    batch.count = 0;
    for (int k = first; k < end; ++k) {
        const double base_code = run.ps->data_Point_Ky_out[k];
        if (!controller_acts(base_code)) {
            job.amplitude[k] = -1;
            continue;
        }
        const LoopTerms terms = sweep_terms(*run.ps, k);
        batch.seeds[batch.count++] = {k, base_code, terms.g, terms.Koeff_1, terms.D_End};
    }
    return true;
}

// Every index of the steady-state stage depends only on the parameters, so the threads take
// runs of indexes as they come.
void run_steady_state_share(SweepRun& run)
{
    for (;;) {
        const int begin = run.next_steady_index.fetch_add(Steady_State_Chunk, std::memory_order_relaxed);
        if (begin >= Array_Size) {
            return;
        }
        const int end = std::min(begin + Steady_State_Chunk, Array_Size);
        steady_state_range(*run.ps, begin, end);
        if (run.steady_indexes_done.fetch_add(end - begin, std::memory_order_acq_rel) + (end - begin) ==
            Array_Size) {
            run.steady_indexes_done.notify_all();
        }
    }
}

// A helper's part: steady-state indexes, then, once the calling thread has the sweep's job
// ready (a few microseconds later), set indexes.
void run_helper_share(void* context)
{
    SweepRun& run = *static_cast<SweepRun*>(context);
    run_steady_state_share(run);
    wait_until(run.ready, [](bool ready) { return ready; });
    run_sweep_lanes(run.job);
}

// Without the controller every step of a simulation applies the base code, so all diameters
// of the run are one value d and the amplitude is d - d.
void sweep_without_controller(ProcessState& ps, bool mode_q, double inner_area)
{
    for (int k = 1; k <= Full_Scale; ++k) {
        const LoopTerms terms = sweep_terms(ps, k);
        const double t = applied_code(ps.data_Point_Ky_out[k]);
        const double d =
            plant_diameter(mode_q, t, terms.g, ps.f1_Speed_Max, ps.f1_Power_Q_Max, inner_area);
        ps.data_Point_Control_Error[k] = d - d;
    }
}

// The highest set index whose base code passes the guard: its last controller call is the
// sweep's last one that sets Free_Control. 0 when there is none.
int last_acting_set_index(const ProcessState& ps)
{
    for (int k = Full_Scale; k >= 1; --k) {
        if (controller_acts(ps.data_Point_Ky_out[k])) {
            return k;
        }
    }
    return 0;
}

// What the sweep reads, taken before the time response starts changing the record.
SweepJob make_job(ProcessState& ps, CarriedStart start, double inner_area, SweepRun& run)
{
    SweepJob job;
    job.mode_q = (ps.Select_Graph & Mode_Q) != 0;
    job.D_Ext = ps.D_Ext;
    job.P_Factor = ps.P_Factor;
    job.I_Factor = ps.I_Factor;
    job.D_Factor = ps.D_Factor;
    job.maxError = ps.maxError;
    job.maxSumError = ps.maxSumError;
    job.Koeff_0 = ps.Koeff_0;
    job.f1_Speed_Max = ps.f1_Speed_Max;
    job.f1_Power_Q_Max = ps.f1_Power_Q_Max;
    job.inner_area = inner_area;
    job.s0 = start.s0;
    job.D_Ext_Last = ps.D_Ext_Last;
    job.amplitude = ps.data_Point_Control_Error;
    job.last_output = run.last_output;
    job.claim = claim_set_indexes;
    job.claim_context = &run;
    return job;
}

std::mutex computation_mutex;  // one computation at a time uses the shared buffers
SweepRun sweep_run;

}  // namespace

unsigned fast_sweep_default_threads() { return available_processors(); }

bool Search_Node_Mesh_Fast(ProcessState& ps, unsigned threads)
{
    if (ps.Redraw_Sign) {
        return false;
    }
    const std::lock_guard<std::mutex> lock(computation_mutex);
    const bool pid_on = (ps.Select_Graph & Pid_On) != 0;
    SweepRun& run = sweep_run;
    run.ps = &ps;
    run.next_steady_index.store(0, std::memory_order_relaxed);
    run.steady_indexes_done.store(0, std::memory_order_relaxed);
    FastSweepPool* pool = pid_on && threads > 1 ? &fast_sweep_pool() : nullptr;
    const unsigned helpers = pool != nullptr ? std::min(threads - 1, pool->helper_count()) : 0;
    if (helpers > 0) {
        pool->start(helpers, run_helper_share, &run);
    }

    // The preparation touches no field that the steady-state stage reads or writes, so it may
    // come first while the helpers start on that stage.
    const CarriedStart start = prepare_closed_loop(ps);
    run_steady_state_share(run);
    wait_until(run.steady_indexes_done, [](int done) { return done == Array_Size; });
    ps.data_Point_Out[0] = ps.data_Point_Out[1];

    const bool mode_q = (ps.Select_Graph & Mode_Q) != 0;
    const double inner_area = real_inner_area(ps);
    ps.data_Point_Control_Error[0] = ps.D_Ext_Last;
    const int last_acting = pid_on ? last_acting_set_index(ps) : 0;

    if (!pid_on) {
        sweep_without_controller(ps, mode_q, inner_area);
        time_response_and_finish(ps, start);
    } else {
        run.next_set_index.store(1, std::memory_order_relaxed);
        run.job = make_job(ps, start, inner_area, run);
        run.ready.store(true, std::memory_order_release);
        run.ready.notify_all();
        // The time response needs nothing of the sweep: it runs while the helpers sweep.
        time_response_and_finish(ps, start);
        run_sweep_lanes(run.job);
        if (helpers > 0) {
            pool->wait();
        }
        run.ready.store(false, std::memory_order_relaxed);
    }

    // An amplitude of exactly 0 takes the element of the index below, in ascending order.
    double* marks = ps.data_Point_Control_Error;
    for (int k = 1; k <= Full_Scale; ++k) {
        if (marks[k] == 0) {
            marks[k] = marks[k - 1];
        }
    }
    find_stable_range(ps);

    // Free_Control holds the last controller call that passed the guard; when the time
    // response had none, that call was the sweep's.
    if (last_acting != 0 && !controller_acts(ps.Limit_Out)) {
        ps.Free_Control = (run.last_output[last_acting] * 100) / Full_Scale;
    }
    return true;
}
