#include "model/fast_sweep.h"

#include <algorithm>
#include <atomic>

#include "model/closed_loop.h"
#include "model/fast_sweep_lanes.h"
#include "model/fast_sweep_pool.h"
#include "model/pid_controller.h"
#include "model/stable_range.h"
#include "model/steady_state.h"

namespace dc::model {

namespace {

// The steady-state stage is shared out in runs of this many indexes.
constexpr int Steady_State_Chunk = 256;

// One computation as its threads share it, on the calling thread's stack for the length of the
// computation. The threads read only the inputs fixed here before they start (job.in) and the
// base codes once the steady-state stage has made them, and write only into the arrays named
// here, each index from one thread; the record itself stays with the calling thread.
struct SweepRun {
    SweepRun(const ComputationInputs& in, const SteadyStateArrays& steady_out, double* amplitude)
        : steady_out(steady_out), base_codes(steady_out.Ky_out)
    {
        job.in = in;
        job.amplitude = amplitude;
        job.last_output = last_output;
        job.claim = claim_set_indexes;
        job.claim_context = this;
    }
    SweepRun(const SweepRun&) = delete;
    SweepRun& operator=(const SweepRun&) = delete;

    static bool claim_set_indexes(const SweepJob& job, SweepSeedBatch& batch, int wanted);

    const SteadyStateArrays steady_out;
    // Filled by the steady-state stage; read-only once every index of it is done.
    const double* const base_codes;
    SweepJob job;
    std::atomic<int> next_steady_index{0};
    std::atomic<int> steady_indexes_done{0};
    std::atomic<int> next_set_index{1};
    double last_output[Array_Size];
};

// Hands out the next run of set indexes. Those whose base code fails the controller's guard are
// settled here (-1); the others get their terms of the sweep.
bool SweepRun::claim_set_indexes(const SweepJob& job, SweepSeedBatch& batch, int wanted)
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
        const double base_code = run.base_codes[k];
        if (!controller_acts(base_code)) {
            job.amplitude[k] = -1;
            continue;
        }
        const LoopTerms terms = loop_terms(job.in, k);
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
        steady_state_range(run.job.in, run.steady_out, begin, end);
        if (run.steady_indexes_done.fetch_add(end - begin, std::memory_order_acq_rel) + (end - begin) ==
            Array_Size) {
            run.steady_indexes_done.notify_all();
        }
    }
}

void wait_for_steady_state(const SweepRun& run)
{
    wait_until(run.steady_indexes_done, [](int done) { return done == Array_Size; });
}

// A helper's part: steady-state indexes, then, once every base code is there, set indexes.
void run_helper_share(void* context)
{
    SweepRun& run = *static_cast<SweepRun*>(context);
    run_steady_state_share(run);
    wait_for_steady_state(run);
    run_sweep_lanes(run.job);
}

// Without the controller every step of a simulation applies the base code, so all diameters
// of the run are one value d, that of its first step, and the amplitude is d - d.
void sweep_without_controller(ProcessState& ps, const ComputationInputs& in)
{
    uint32_t saturated = 0;  // the controller is off: never set
    for (int k = 1; k <= Full_Scale; ++k) {
        ps.Limit_Out = ps.data_Point_Ky_out[k];
        ps.temp_1_pid = ps.Limit_Out;
        const double d = closed_loop_step(ps, in, loop_terms(in, k).g, saturated);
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

}  // namespace

unsigned fast_sweep_default_threads() { return available_processors(); }

bool Search_Node_Mesh_Fast(ProcessState& ps, unsigned threads)
{
    if (ps.Redraw_Sign) {
        return false;
    }
    // The preparation and the steady-state stage touch disjoint fields, so the preparation may
    // come first; with it, every input of the helpers is known before they start.
    const ComputationInputs in = prepare_closed_loop(ps);
    ps.data_Point_Control_Error[0] = in.D_Ext_Last;
    SweepRun run(in, steady_state_arrays(ps), ps.data_Point_Control_Error);

    FastSweepPool* pool = in.pid_on && threads > 1 ? &fast_sweep_pool() : nullptr;
    const unsigned helpers = pool != nullptr ? std::min(threads - 1, pool->helper_count()) : 0;
    if (helpers > 0) {
        pool->start(helpers, run_helper_share, &run);
    }
    run_steady_state_share(run);
    wait_for_steady_state(run);
    ps.data_Point_Out[0] = ps.data_Point_Out[1];

    int last_acting = 0;
    if (!in.pid_on) {
        sweep_without_controller(ps, in);
        time_response_and_finish(ps, in);
    } else {
        last_acting = last_acting_set_index(ps);
        // The time response needs nothing of the sweep: it runs while the helpers sweep.
        time_response_and_finish(ps, in);
        run_sweep_lanes(run.job);
        if (helpers > 0) {
            pool->wait();
        }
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

}  // namespace dc::model
