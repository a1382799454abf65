// The fit of one recorded response of 4,096 steps (the benchmark sets' own response with gauge
// noise of 0.001 mm, quantized to 0.0001 mm) from settings holding 0 for the inner diameter's and
// the output's deviations, on the batch engine with a worker per processor: wall time of the
// whole fit (search, profiles, figures), candidates evaluated and their rate, the core use (CPU
// time over wall time and workers), and the time of one candidate (one time response) alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>

#include "model/time_response.h"
#include "study/fit/response_fit.h"
#include "support/gauge_record.h"
#include "support/model_sets.h"

using dc::fit::fit_response;
using dc::fit::FitResult;
using dc::fit::ResponseRecord;

using dc::study::BatchEngine;

using dc::model::Array_Size;
using dc::model::compute_time_response;
using dc::model::Full_Scale;
using dc::model::Mode_Q;
using dc::model::ProcessState;

namespace {

double process_cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <bool Mode_Q>
void BM_Fit(benchmark::State& state)
{
    auto base = bench_plant(Mode_Q);
    base->D_Int_Err = 0;
    base->Power_Q_Max_Err = 0;
    const ResponseRecord record = gauge_record(true_response(*bench_plant(Mode_Q)), 0.001, 1, false);
    BatchEngine engine;
    FitResult result;
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        const double cpu_start = process_cpu_seconds();
        const auto started = std::chrono::steady_clock::now();
        result = fit_response(engine, *base, {record});
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        cpu += process_cpu_seconds() - cpu_start;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["workers"] = engine.workers();
    state.counters["evaluations"] = static_cast<double>(result.evaluations);
    state.counters["evaluations_per_s"] = static_cast<double>(result.evaluations) * iterations / wall;
    state.counters["core_use"] = cpu / (wall * engine.workers());
    state.counters["D_Int_Err"] = result.deviations[0];
    state.counters["Power_Q_Max_Err"] = result.deviations[2];
}

template <bool Mode_Q>
void BM_TimeResponse(benchmark::State& state)
{
    const auto base = bench_plant(Mode_Q);
    auto scratch = std::make_unique<ProcessState>();
    double codes[Array_Size];
    for (auto _ : state) {
        *scratch = *base;
        compute_time_response(*scratch, codes);
        benchmark::DoNotOptimize(scratch->data_Point_Kz_out[Full_Scale]);
    }
}

}  // namespace

BENCHMARK(BM_Fit<false>)->Name("Fit/V_actuated")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Fit<true>)->Name("Fit/Q_actuated")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_TimeResponse<false>)->Name("TimeResponse/V_actuated")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TimeResponse<true>)->Name("TimeResponse/Q_actuated")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
