/*
 * Reduces the values each metric takes over the design points to one MetricSummary.
 * summarize_design gathers a column per metric and hands it to summarize, which scans for the
 * worst value and has nearest_rank_percentile sort its own copy for each percentile. Two
 * comparisons carry the treatment of NaN: ranks_below for sorting, worse for picking and counting
 * the worst.
 */
#include "study/tune/robust_summary.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace dc::tune {

using dc::study::metric_table;
using dc::study::MetricInfo;
using dc::study::Metrics;
using dc::study::WorstCase;

namespace {

// Strict weak order: ascending, with NaN at the worst end.
bool ranks_below(double a, double b, WorstCase direction)
{
    const bool a_nan = std::isnan(a);
    const bool b_nan = std::isnan(b);
    // A plain < is false both ways for NaN, which would break the ordering std::sort relies on, so
    // NaN gets a fixed end and two NaNs are equivalent.
    if (a_nan || b_nan) {
        if (a_nan && b_nan) {
            return false;
        }
        return direction == WorstCase::Lowest ? a_nan : b_nan;
    }
    return a < b;
}

// a is worse than b.
bool worse(double a, double b, WorstCase direction)
{
    // Testing b first makes two NaNs tie: nothing is worse than NaN.
    if (std::isnan(b)) {
        return false;
    }
    if (std::isnan(a)) {
        return true;
    }
    switch (direction) {
    case WorstCase::Lowest:
        return a < b;
    case WorstCase::Highest:
        return a > b;
    case WorstCase::Largest_Magnitude:
        return std::fabs(a) > std::fabs(b);
    case WorstCase::None:
        break;
    }
    return false;
}

}  // namespace

double nearest_rank_percentile(std::span<const double> values, int percent, WorstCase direction)
{
    std::vector<double> sorted(values.begin(), values.end());
    std::sort(sorted.begin(), sorted.end(), [&](double a, double b) { return ranks_below(a, b, direction); });
    const size_t n = sorted.size();
    // Integer ceiling: 9 values at 50 percent give (450 + 99) / 100 = 5, the middle one. Percent 0
    // gives rank 0, which the clamp lifts to 1; the clamp itself needs at least one value.
    size_t rank = (static_cast<size_t>(percent) * n + 99) / 100;
    rank = std::clamp<size_t>(rank, 1, n);
    return sorted[rank - 1];
}

MetricSummary summarize(std::span<const double> values, WorstCase direction)
{
    MetricSummary s{};
    s.nominal = values[0];
    s.undefined_count = static_cast<size_t>(
        std::count_if(values.begin(), values.end(), [](double v) { return std::isnan(v); }));
    s.worst = std::nan("");
    if (direction != WorstCase::None) {
        size_t worst = 0;
        for (size_t i = 1; i < values.size(); ++i) {
            // The comparison is strict, so the earliest of equally bad points keeps worst_index.
            if (worse(values[i], values[worst], direction)) {
                worst = i;
            }
        }
        s.worst_index = worst;
        s.worst = values[worst];
        // Ties: neither is worse than the other (NaN ties with NaN).
        s.worst_count = static_cast<size_t>(std::count_if(values.begin(), values.end(), [&](double v) {
            // Under Largest_Magnitude, 3 and -3 tie and both count.
            return !worse(values[worst], v, direction) && !worse(v, values[worst], direction) &&
                   std::isnan(v) == std::isnan(values[worst]);
        }));
    }
    s.p5 = nearest_rank_percentile(values, 5, direction);
    s.p50 = nearest_rank_percentile(values, 50, direction);
    s.p95 = nearest_rank_percentile(values, 95, direction);
    return s;
}

std::vector<MetricSummary> summarize_design(std::span<const Metrics> points)
{
    std::vector<MetricSummary> summaries;
    std::vector<double> column(points.size());
    for (const MetricInfo& info : metric_table()) {
        for (size_t i = 0; i < points.size(); ++i) {
            column[i] = points[i][info.metric];
        }
        summaries.push_back(summarize(column, info.worst));
    }
    return summaries;
}

}  // namespace dc::tune
