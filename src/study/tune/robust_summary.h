#pragma once
// Summary of one metric over the points of a robustness design: the nominal value, the
// worst case and which point gave it, and the percentiles 5, 50 and 95.
//
// Percentiles are nearest-rank: the p-th percentile of n values is the value of rank
// ceil(p * n / 100) (at least 1) in ascending order, so it is always a value that one point
// actually had (a width in whole codes stays one). A value that is not a number (noise where
// the operating point saturated) ranks as the worst value there is: after every number when
// higher is worse, before every number when lower is worse.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "study/metrics.h"

namespace dc::tune {

struct MetricSummary {
    double nominal;                     // the value at point 0
    double worst;                       // NaN when the worst is a value that is not a number, or for None
    std::optional<size_t> worst_index;  // the first point with the worst value; none for None
    size_t worst_count;                 // points that share the worst value (0 for None)
    double p5;
    double p50;
    double p95;
    size_t undefined_count;  // points whose value is not a number
};

// `values` holds one value per design point, point 0 the nominal one; at least one.
// `direction`: the metric's MetricInfo::worst.
MetricSummary summarize(std::span<const double> values, dc::study::WorstCase direction);

// The nearest-rank percentile `percent` (0..100) of `values`, ordered as above.
double nearest_rank_percentile(std::span<const double> values, int percent, dc::study::WorstCase direction);

// The summary of every metric (in metric_table order) over the design points' metrics, each
// in its metric's direction.
std::vector<MetricSummary> summarize_design(std::span<const dc::study::Metrics> points);

}  // namespace dc::tune
