#pragma once
// Robustness designs and the search's evaluator on the study's batch engine: every plant of
// a design, of every setting, is one whole computation on one worker, computed and measured
// as every study computes its points (compute_point, compute_metrics).

#include <atomic>

#include "study/batch_engine.h"
#include "study/point_study.h"
#include "study/tune/robust_design.h"
#include "study/tune/tune_search.h"

namespace dc::tune {

// Every plant of `design` around `base`, on the engine's workers.
dc::study::PointResults compute_design(dc::study::BatchEngine& engine, const dc::model::ProcessState& base,
                                       const RobustDesign& design, const std::atomic<bool>* stop = nullptr,
                                       const dc::study::BatchEngine::Progress& progress = {},
                                       const dc::study::MetricOptions& options = {});

// `engine` must outlive the evaluator. Once `stop` is set the engine starts no further
// computation and the batch returns no metrics. `progress` sees each batch as the engine
// runs it (points done, points in the batch).
EvaluateBatch batch_evaluator(dc::study::BatchEngine& engine, const std::atomic<bool>* stop = nullptr,
                              dc::study::BatchEngine::Progress progress = {});

}  // namespace dc::tune
