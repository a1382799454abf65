#pragma once
// The computation of one study point: the base state with some fields set, computed on one
// thread, reduced to its metrics. Nothing carries from one point to the next.

#include <atomic>
#include <cstddef>
#include <utility>
#include <vector>

#include "model/parameter_fields.h"
#include "model/process_state.h"
#include "study/batch_engine.h"
#include "study/field_values.h"
#include "study/metrics.h"

namespace dc::study {

// scratch = base, then each setting applied in order, then the computation on this thread.
// Afterwards `scratch` holds the whole result (arrays included).
void compute_point(const dc::model::ProcessState& base, const std::vector<FieldSetting>& settings,
                   dc::model::ProcessState& scratch);

struct PointResults {
    std::vector<Metrics> metrics;  // one per point asked for, in the order asked
    std::vector<char> done;        // 1 where the point was computed (all unless stopped)
    size_t done_count = 0;
};

// Computes the points `settings_of(0 .. count-1)` on the engine's workers.
template <typename SettingsOf>
PointResults compute_points(BatchEngine& engine, const dc::model::ProcessState& base, size_t count,
                            SettingsOf settings_of, const std::atomic<bool>* stop = nullptr,
                            const BatchEngine::Progress& progress = {}, const MetricOptions& options = {})
{
    PointResults results;
    results.metrics.resize(count);
    results.done.assign(count, 0);
    results.done_count = engine.run(
        count,
        [&](size_t i, dc::model::ProcessState& scratch) {
            compute_point(base, settings_of(i), scratch);
            results.metrics[i] = compute_metrics(scratch, options);
            results.done[i] = 1;
        },
        stop, progress);
    return results;
}

}  // namespace dc::study
