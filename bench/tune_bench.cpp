// The search for the gains on the two benchmark sets with margins of 2 percent points on all
// three plant deviations (corners design: 9 computations per setting), on the batch engine
// with a worker per processor: the time of one setting (its 9 computations side by side, as
// the search's global and local stages hand them over), and a whole search with the default
// budget (evaluations, computations, the mean time per setting, the worst-case width before
// and after).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <variant>

#include "support/model_sets.h"
#include "study/tune/batch_evaluator.h"
#include "study/tune/tune_search.h"

namespace {

RobustDesign margins_of_two(const ProcessState& base)
{
    DesignOptions request;
    request.margins = {{Field::D_Int_Err, 2}, {Field::Speed_Max_Err, 2}, {Field::Power_Q_Max_Err, 2}};
    return std::get<RobustDesign>(make_robust_design(base, request));
}

template <void (*Load)(ProcessState&)>
void BM_Setting(benchmark::State& state)
{
    auto base = std::make_unique<ProcessState>();
    Load(*base);
    const RobustDesign design = margins_of_two(*base);
    BatchEngine engine;
    const EvaluateBatch evaluate = batch_evaluator(engine);
    for (auto _ : state) {
        benchmark::DoNotOptimize(evaluate(*base, design.points));
    }
    state.counters["computations"] = static_cast<double>(design.points.size());
    state.counters["workers"] = engine.workers();
    state.counters["settings_per_s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

template <void (*Load)(ProcessState&)>
void BM_Tune(benchmark::State& state)
{
    auto base = std::make_unique<ProcessState>();
    Load(*base);
    const RobustDesign design = margins_of_two(*base);
    BatchEngine engine;
    const EvaluateBatch evaluate = batch_evaluator(engine);
    TuneResult result;
    double seconds = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        result = std::get<TuneResult>(tune_gains(*base, design, TuneOptions{}, evaluate));
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    const TuneCandidate& best = result.candidates[result.best];
    state.counters["workers"] = engine.workers();
    state.counters["ms_per_setting"] = seconds * 1000 / static_cast<double>(result.candidates.size());
    state.counters["evaluations"] = static_cast<double>(result.candidates.size());
    state.counters["computations"] = static_cast<double>(result.candidates.size() * design.points.size());
    state.counters["start_width"] = result.candidates[0].score.worst_width;
    state.counters["tuned_width"] = best.score.worst_width;
    state.counters["tuned_P"] = best.gains[0].value;
    state.counters["tuned_I"] = best.gains[1].value;
    state.counters["tuned_D"] = best.gains[2].value;
}

}  // namespace

BENCHMARK(BM_Setting<load_v_actuated_set>)
    ->Name("Setting/V_actuated")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Setting<load_q_actuated_set>)
    ->Name("Setting/Q_actuated")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Tune<load_v_actuated_set>)
    ->Name("Tune_default_budget/V_actuated")
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_Tune<load_q_actuated_set>)
    ->Name("Tune_default_budget/Q_actuated")
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

BENCHMARK_MAIN();
