// Time of one whole computation on the two benchmark parameter sets; beside the one-thread
// time, the processor's limit for it (the throughput of the divisions and square roots each
// step depends on, at the kernel's width) and the fraction of that limit the kernel reaches.
#include <benchmark/benchmark.h>

#include <hwy/targets.h>

#include <chrono>
#include <memory>

#include "dependent_ops.h"

#include "model/closed_loop.h"
#include "model/fast_sweep.h"
#include "model/fast_sweep_lanes.h"
#include "model/search_node_mesh_reference.h"
#include "model/steady_state.h"
#include "support/model_sets.h"

using dc::model::ComputationInputs;
using dc::model::fast_sweep_default_threads;
using dc::model::Full_Scale;
using dc::model::prepare_closed_loop;
using dc::model::ProcessState;
using dc::model::run_set_index;
using dc::model::Search_Node_Mesh_Fast;
using dc::model::Search_Node_Mesh_Reference;
using dc::model::steady_state_characteristics;
using dc::model::sweep_lanes_target;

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

// Returns the controller steps per second of the timed loop.
template <void (*Load)(ProcessState&), bool (*Compute)(ProcessState&)>
double run_computation(benchmark::State& state)
{
    auto initial = std::make_unique<ProcessState>();
    Load(*initial);
    auto ps = std::make_unique<ProcessState>();
    const double steps = count_controller_steps(*initial);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        *ps = *initial;  // every iteration starts from the same state
        benchmark::DoNotOptimize(Compute(*ps));
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["steps"] = steps;
    state.counters["steps_per_s"] = benchmark::Counter(steps, benchmark::Counter::kIsIterationInvariantRate);
    return steps * static_cast<double>(state.iterations()) / elapsed.count();
}

template <void (*Load)(ProcessState&), bool (*Compute)(ProcessState&)>
void BM_Computation(benchmark::State& state)
{
    run_computation<Load, Compute>(state);
}

bool fast_on_one_thread(ProcessState& ps) { return Search_Node_Mesh_Fast(ps, 1); }
bool fast_on_all_cores(ProcessState& ps) { return Search_Node_Mesh_Fast(ps, fast_sweep_default_threads()); }

// The one-thread computation against the limit: the lane steps per second that the divisions
// and square roots of a step allow one thread (measured apart from the timed loop), and the
// fraction of it reached. Only those operations count; the plant's own, when a lane meets a
// new code, and the time response come on top, so the fraction is a little low.
template <void (*Load)(ProcessState&), DependentOps Step>
void BM_OneThreadAgainstLimit(benchmark::State& state)
{
    const double steps_per_s = run_computation<Load, fast_on_one_thread>(state);
    const double limit = lane_steps_per_second_limit(Step);
    state.counters["limit_steps_per_s"] = limit;
    state.counters["of_limit"] = steps_per_s / limit;
    state.SetLabel(hwy::TargetName(sweep_lanes_target()));
}

// The throughput of the operations themselves, per vector of the kernel's width.
template <DependentOps Ops>
void BM_DependentOps(benchmark::State& state)
{
    constexpr int64_t Rounds = 1 << 16;
    for (auto _ : state) {
        state.SetIterationTime(time_dependent_ops(Ops, Rounds));
    }
    const double vectors = static_cast<double>(Rounds) * Dependent_Ops_Vectors;
    state.counters["vectors_per_s"] =
        benchmark::Counter(vectors, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["lanes"] = dependent_ops_lanes();
    state.SetLabel(hwy::TargetName(dependent_ops_target()));
}

}  // namespace

BENCHMARK(BM_Computation<load_v_actuated_set, Search_Node_Mesh_Reference>)
    ->Name("Reference/V_actuated")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Computation<load_q_actuated_set, Search_Node_Mesh_Reference>)
    ->Name("Reference/Q_actuated")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_OneThreadAgainstLimit<load_v_actuated_set, DependentOps::Step_V_Actuated>)
    ->Name("Fast_1_thread/V_actuated")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_OneThreadAgainstLimit<load_q_actuated_set, DependentOps::Step_Q_Actuated>)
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

BENCHMARK(BM_DependentOps<DependentOps::Division>)->Name("Limit/Division")->UseManualTime();
BENCHMARK(BM_DependentOps<DependentOps::Square_Root>)->Name("Limit/Square_root")->UseManualTime();
BENCHMARK(BM_DependentOps<DependentOps::Step_V_Actuated>)->Name("Limit/Step_V_actuated")->UseManualTime();
BENCHMARK(BM_DependentOps<DependentOps::Step_Q_Actuated>)->Name("Limit/Step_Q_actuated")->UseManualTime();

BENCHMARK_MAIN();
