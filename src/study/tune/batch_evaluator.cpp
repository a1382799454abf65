#include "study/tune/batch_evaluator.h"

namespace dc::tune {

using dc::study::BatchEngine;
using dc::study::compute_points;
using dc::study::FieldSetting;
using dc::study::MetricOptions;
using dc::study::Metrics;
using dc::study::PointResults;

using dc::model::ProcessState;

EvaluateBatch batch_evaluator(BatchEngine& engine, const std::atomic<bool>* stop,
                              BatchEngine::Progress progress)
{
    return [&engine, stop, progress = std::move(progress)](
               const ProcessState& base, const std::vector<std::vector<FieldSetting>>& points,
               const MetricOptions& options) {
        PointResults results = compute_points(
            engine, base, points.size(),
            [&points](size_t i) -> const std::vector<FieldSetting>& { return points[i]; }, stop, progress,
            options);
        if (results.done_count < points.size()) {
            return std::vector<Metrics>{};
        }
        return std::move(results.metrics);
    };
}

PointResults compute_design(BatchEngine& engine, const ProcessState& base, const RobustDesign& design,
                            const std::atomic<bool>* stop, const BatchEngine::Progress& progress,
                            const MetricOptions& options)
{
    return compute_points(
        engine, base, design.points.size(),
        [&design](size_t i) -> const std::vector<FieldSetting>& { return design.points[i]; }, stop, progress,
        options);
}

}  // namespace dc::tune
