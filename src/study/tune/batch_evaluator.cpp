#include "study/tune/batch_evaluator.h"

#include "study/point_study.h"

EvaluateBatch batch_evaluator(BatchEngine& engine, const std::atomic<bool>* stop, BatchEngine::Progress progress)
{
    return [&engine, stop, progress = std::move(progress)](const ProcessState& base,
                                                           const std::vector<std::vector<FieldSetting>>& points) {
        PointResults results = compute_points(
            engine, base, points.size(),
            [&points](size_t i) -> const std::vector<FieldSetting>& { return points[i]; }, stop, progress);
        if (results.done_count < points.size()) {
            return std::vector<Metrics>{};
        }
        return std::move(results.metrics);
    };
}
