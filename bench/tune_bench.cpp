// The search for the gains on the two benchmark sets with margins of 2 percent points on all
// three plant deviations (corners design: 9 computations per setting), on the batch engine
// with a worker per processor: the time of one setting alone (its 9 computations side by
// side), and a whole search with the default budget: wall time, settings per second, core
// use (processor time / (wall time x workers), at least 0.8 on an idle machine), the fill
// that the batches allow (the same, with computations of equal length, whatever else runs),
// and the tuned figures beside the start's, with the front (on standard error).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "support/model_sets.h"
#include "study/tune/batch_evaluator.h"
#include "study/tune/tune_search.h"

using dc::tune::batch_evaluator;
using dc::tune::CandidateScore;
using dc::tune::DesignOptions;
using dc::tune::EvaluateBatch;
using dc::tune::FrontPoint;
using dc::tune::make_robust_design;
using dc::tune::RobustDesign;
using dc::tune::tune_front;
using dc::tune::tune_gains;
using dc::tune::TuneCandidate;
using dc::tune::TuneOptions;
using dc::tune::TuneResult;

using dc::study::BatchEngine;
using dc::study::FieldSetting;
using dc::study::MetricOptions;

using dc::model::Field;
using dc::model::Mode_Q;
using dc::model::ProcessState;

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
        benchmark::DoNotOptimize(evaluate(*base, design.points, MetricOptions{}));
    }
    state.counters["computations"] = static_cast<double>(design.points.size());
    state.counters["workers"] = engine.workers();
    state.counters["settings_per_s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

// The gains as "P/I/D".
std::string gains_of(const TuneCandidate& c)
{
    std::string text;
    for (const FieldSetting& g : c.gains) {
        text += (text.empty() ? "" : "/") + std::to_string(static_cast<int>(g.value));
    }
    return text;
}

void print_side(const char* label, const TuneCandidate& c)
{
    const CandidateScore& s = c.score;
    std::fprintf(
        stderr,
        "  %-6s %-10s acceptable %-3s  worst width %4.0f  worst offset %+.6f mm  worst settling %5.0f  "
        "worst oscillation %.6f mm  worst iae %.3f\n",
        label, gains_of(c).c_str(), s.acceptable ? "yes" : "no", s.worst_width, s.worst_offset,
        s.worst_settling, s.worst_oscillation, s.worst_iae);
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
    double cpu_seconds = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        const std::clock_t cpu_started = std::clock();  // the process's processor time, all threads
        result = std::get<TuneResult>(tune_gains(*base, design, TuneOptions{}, evaluate));
        cpu_seconds = static_cast<double>(std::clock() - cpu_started) / CLOCKS_PER_SEC;
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    const TuneCandidate& start = result.candidates[0];
    const TuneCandidate& best = result.candidates[result.best];
    const double settings = static_cast<double>(result.candidates.size());
    state.counters["workers"] = engine.workers();
    state.counters["wall_s"] = seconds;
    state.counters["settings_per_s"] = settings / seconds;
    // 1: every worker busy all the time; below 0.8 on an idle machine the batches are too small.
    state.counters["core_use"] = cpu_seconds / (seconds * engine.workers());
    // What the batches allow at most, were every computation equally long: a batch of n
    // computations keeps W workers busy n / (W * ceil(n / W)) of its time. Unlike core_use it
    // does not depend on what else the machine runs.
    std::vector<size_t> per_batch(result.batches, 0);
    for (const TuneCandidate& c : result.candidates) {
        per_batch[c.batch] += design.points.size();
    }
    double busy = 0;
    double slots = 0;
    const double workers = engine.workers();
    for (const size_t n : per_batch) {
        busy += static_cast<double>(n);
        slots += workers * std::ceil(static_cast<double>(n) / workers);
    }
    state.counters["batch_fill"] = busy / slots;
    state.counters["settings"] = settings;
    state.counters["batches"] = static_cast<double>(result.batches);
    state.counters["start_width"] = start.score.worst_width;
    state.counters["tuned_width"] = best.score.worst_width;
    state.counters["tuned_acceptable"] = best.score.acceptable ? 1 : 0;

    std::fprintf(stderr, "%s-actuated set, margins 2 on all three deviations (9 plants), default budget:\n",
                 (base->Select_Graph & Mode_Q) != 0 ? "Q" : "V");
    print_side("start", start);
    print_side("tuned", best);
    std::fprintf(stderr, "  front (settling limit: gains, worst width, worst settling):");
    for (const FrontPoint& p : tune_front(result)) {
        if (p.candidate) {
            const TuneCandidate& c = result.candidates[*p.candidate];
            std::fprintf(stderr, "  %g: %s %.0f %.0f;", p.settle_steps, gains_of(c).c_str(),
                         c.score.worst_width, c.score.worst_settling);
        } else {
            std::fprintf(stderr, "  %g: none;", p.settle_steps);
        }
    }
    std::fprintf(stderr, "\n");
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
