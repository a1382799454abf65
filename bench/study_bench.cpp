// A map of 41 x 41 points of P_Factor x I_Factor around the V-actuated benchmark set, on the
// study's batch engine: computations per second with one worker and with one worker per
// processor, and, for comparison, one computation after the other each on every processor
// (the window's computation).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "support/model_sets.h"
#include "model/fast_sweep.h"
#include "study/batch_engine.h"
#include "study/field_values.h"
#include "study/grid.h"
#include "study/point_study.h"

using dc::study::apply_field_value;
using dc::study::available_workers;
using dc::study::Axis;
using dc::study::BatchEngine;
using dc::study::compute_points;
using dc::study::FieldSetting;
using dc::study::Grid;
using dc::study::parse_axis;
using dc::study::PointResults;
using dc::study::Shard;

using dc::model::fast_sweep_default_threads;
using dc::model::ProcessState;
using dc::model::Search_Node_Mesh_Fast;

namespace {

// Measures how fast a two-axis map of gains is computed, and how well the batch engine scales from
// one worker to all of them. A grid index becomes a pair of field settings, which are applied to a
// common base state and computed, either by the engine's workers or point after point in a plain
// loop. The reporter picks the two engine rates out of the finished runs and, after the last one,
// prints their ratio.
Grid benchmark_grid()
{
    Grid grid;
    grid.axes.push_back(std::get<Axis>(parse_axis("P_Factor=0:40:41")));
    grid.axes.push_back(std::get<Axis>(parse_axis("I_Factor=0:200:41")));
    return grid;
}

std::vector<FieldSetting> settings_of(const Grid& grid, size_t index)
{
    const std::vector<double> values = grid.point_values(index);
    // The values come in the order of the axes, so the first belongs to P_Factor and the second to
    // I_Factor.
    return {{grid.axes[0].field, values[0]}, {grid.axes[1].field, values[1]}};
}

// One worker takes every 7th point (241 of them, spread over every row and column) so that
// it finishes in about a quarter of a minute; the others take all 1681.
void BM_Map(benchmark::State& state)
{
    // An argument of 0 stands for as many workers as are available.
    const unsigned workers =
        state.range(0) == 0 ? available_workers() : static_cast<unsigned>(state.range(0));
    // A stride of 7 shares no factor with the 41 points of a row, so the columns taken shift by
    // one from row to row: 0, 7, 14 in the first, 1, 8, 15 in the next.
    const size_t stride = workers == 1 ? 7 : 1;
    auto base = std::make_unique<ProcessState>();
    load_v_actuated_set(*base);
    const Grid grid = benchmark_grid();
    const std::vector<size_t> points = Shard{0, stride}.indexes(grid.point_count());
    // Built before the timed loop, so that setting up the engine does not count.
    BatchEngine engine(workers);
    for (auto _ : state) {
        // The engine numbers the chosen points from 0; points[j] leads back to the index in the
        // whole grid, which differs from j when the stride is 7.
        const PointResults results = compute_points(engine, *base, points.size(),
                                                    [&](size_t j) { return settings_of(grid, points[j]); });
        benchmark::DoNotOptimize(results.done_count);
    }
    state.counters["workers"] = workers;
    state.counters["points"] = static_cast<double>(points.size());
    state.counters["computations_per_s"] =
        benchmark::Counter(static_cast<double>(points.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Map_One_Worker_All_Threads(benchmark::State& state)
{
    auto base = std::make_unique<ProcessState>();
    load_v_actuated_set(*base);
    const Grid grid = benchmark_grid();
    auto scratch = std::make_unique<ProcessState>();
    // Grows over all iterations, so its counter is a plain rate; BM_Map gives the points of one
    // iteration and has the library multiply them.
    size_t computed = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < grid.point_count(); ++i) {
            *scratch = *base;
            // The settings go onto a fresh copy of the base, so nothing from the previous point
            // carries over.
            for (const FieldSetting& s : settings_of(grid, i)) {
                apply_field_value(*scratch, s.field, s.value);
            }
            Search_Node_Mesh_Fast(*scratch, fast_sweep_default_threads());
            ++computed;
        }
    }
    state.counters["computations_per_s"] =
        benchmark::Counter(static_cast<double>(computed), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_Map)
    ->Name("Map41x41/one_worker")
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(BM_Map)
    ->Name("Map41x41/all_workers")
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(BM_Map_One_Worker_All_Threads)
    ->Name("Map41x41/points_in_turn_each_on_all_threads")
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// The console report, and at its end the scaling of the engine against its target.
class ScalingSummary : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const auto rate = run.counters.find("computations_per_s");
            const auto workers = run.counters.find("workers");
            // The map computed in turn sets no "workers" counter and is passed over here, which
            // keeps its rate out of the scaling.
            if (rate == run.counters.end() || workers == run.counters.end()) {
                continue;
            }
            // Where only one processor is available, both engine runs land here, all_ stays 0 and
            // no summary is printed.
            if (workers->second.value == 1) {
                one_worker_ = rate->second.value;
            } else {
                all_ = rate->second.value;
                cores_ = workers->second.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // Either rate is still 0 when a filter left its benchmark out. For example, 10
        // computations/s with one worker and 72 with 8 give 72 / (8 x 10) = 0.90.
        if (one_worker_ > 0 && all_ > 0) {
            std::printf(
                "\none worker: %.1f computations/s; %.0f workers: %.1f computations/s; "
                "all / (workers x one) = %.2f (target at least 0.85)\n",
                one_worker_, cores_, all_, all_ / (cores_ * one_worker_));
        }
    }

private:
    double one_worker_ = 0;
    double all_ = 0;
    double cores_ = 0;
};

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    ScalingSummary reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
