// Time of one whole computation on the two benchmark parameter sets.
#include <benchmark/benchmark.h>

#include <memory>

#include "model/closed_loop.h"
#include "model/fast_sweep.h"
#include "model/search_node_mesh_reference.h"
#include "model/steady_state.h"
#include "support/model_sets.h"

namespace {

// Controller steps of one computation: every step the sweep simulates plus the response.
double count_controller_steps(const ProcessState& initial)
{
    auto ps = std::make_unique<ProcessState>(initial);
    steady_state_characteristics(*ps);
    const ComputationInputs in = prepare_closed_loop(*ps);
    double steps = Full_Scale;  // the time response
    for (int k = 1; k <= Full_Scale; ++k) {
        steps += run_set_index(*ps, in, k).steps;
    }
    return steps;
}

template <void (*Load)(ProcessState&), bool (*Compute)(ProcessState&)>
void BM_Computation(benchmark::State& state)
{
    auto initial = std::make_unique<ProcessState>();
    Load(*initial);
    auto ps = std::make_unique<ProcessState>();
    const double steps = count_controller_steps(*initial);
    for (auto _ : state) {
        *ps = *initial;  // every iteration starts from the same state
        benchmark::DoNotOptimize(Compute(*ps));
        benchmark::ClobberMemory();
    }
    state.counters["steps"] = steps;
    state.counters["steps_per_s"] = benchmark::Counter(steps, benchmark::Counter::kIsIterationInvariantRate);
}

bool fast_on_one_thread(ProcessState& ps) { return Search_Node_Mesh_Fast(ps, 1); }
bool fast_on_all_cores(ProcessState& ps) { return Search_Node_Mesh_Fast(ps, fast_sweep_default_threads()); }

}  // namespace

BENCHMARK(BM_Computation<load_v_actuated_set, Search_Node_Mesh_Reference>)
    ->Name("Reference/V_actuated")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Computation<load_q_actuated_set, Search_Node_Mesh_Reference>)
    ->Name("Reference/Q_actuated")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_Computation<load_v_actuated_set, fast_on_one_thread>)
    ->Name("Fast_1_thread/V_actuated")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Computation<load_q_actuated_set, fast_on_one_thread>)
    ->Name("Fast_1_thread/Q_actuated")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// All cores: as many threads as the processors this process may run on (taskset limits them).
BENCHMARK(BM_Computation<load_v_actuated_set, fast_on_all_cores>)
    ->Name("Fast_all_cores/V_actuated")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Computation<load_q_actuated_set, fast_on_all_cores>)
    ->Name("Fast_all_cores/Q_actuated")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
