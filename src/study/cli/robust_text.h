#pragma once
// robust's reports: the summary of every metric over the design as a table or as JSON, and
// every design point as CSV.

#include <string>
#include <vector>

#include "model/process_state.h"
#include "study/metrics.h"
#include "study/tune/robust_design.h"
#include "study/tune/robust_summary.h"

namespace dc::cli {

struct RobustReport {
    std::string label;        // the settings file
    std::string description;  // the design in words
    std::string response;     // the band and the quiet range's tolerance in words
    const dc::model::ProcessState* base = nullptr;
    const dc::tune::RobustDesign* design = nullptr;
    std::vector<dc::study::Metrics> metrics;         // per design point, [0] the nominal plant
    std::vector<dc::tune::MetricSummary> summaries;  // per metric, in metric_table order
};

// One row per metric: nominal, worst, the plant that gave the worst and how many plants share
// it, p5, p50, p95, unit; then the settings of every plant named as a worst one.
std::string robust_table(const RobustReport& report);

// {"file", "design": {"description", "plants": [{"plant", "settings"}]}, "response", "metrics":
// {name: {"nominal", "worst", "worst_plant", "worst_plants", "p5", "p50", "p95", "undefined"}}};
// nan as null; worst_plants: how many plants share the worst value.
std::string robust_json(const RobustReport& report);

// "#" lines (the design, the base state), the header "plant", the three deviations and every
// metric, one row per plant; the deviations hold the base value where the plant leaves one alone.
std::string robust_csv(const RobustReport& report);

}  // namespace dc::cli
