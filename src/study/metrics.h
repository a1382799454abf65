#pragma once
// The figures of one finished computation that the studies report, compare and map. Each
// has a fixed name (used in tables, CSV headers and --metric) and a unit; a value that does
// not exist for a computation (the noise at a saturated operating point, a response that
// never settles) is NaN.

#include <array>
#include <span>
#include <string_view>

#include "model/process_state.h"

enum class Metric : int {
    stable_begin,
    stable_begin_pct,
    stable_end,
    stable_end_pct,
    stable_width,
    saturated_count,
    mark,
    mark_in_range,
    noise_at_mark,
    max_noise_in_range,
    actuator_code_at_mark,
    quantization_error_at_mark,
    final_diameter,
    max_deviation,
    settling_step,
    response_moved,
    D_Ext_Last,
    sumError,
    pid_out_msk,
    Free_Control,
};
inline constexpr int Metric_Count = 20;

// Which end of a metric is the bad one, for the worst case over several plants.
enum class WorstCase {
    Lowest,             // higher is better: widths, the range's upper end
    Highest,            // lower is better: noise, deviations, saturated set indexes
    Largest_Magnitude,  // nearer 0 is better: an error with a sign
    None,               // neither: the operating point, the carried values
};

struct MetricInfo {
    Metric metric;
    const char* name;
    const char* unit;
    const char* meaning;
    bool integral;  // a count or a code: written without a fraction
    WorstCase worst;
};

// All metrics in the order of tables and CSV columns.
std::span<const MetricInfo, Metric_Count> metric_table();
const MetricInfo& metric_info(Metric metric);
// nullptr for an unknown name.
const MetricInfo* find_metric(std::string_view name);

// The settling band: the response counts as settled within this fraction of D_Ext.
inline constexpr double Settling_Band_Fraction = 0.01;

struct Metrics {
    std::array<double, Metric_Count> values{};

    double operator[](Metric m) const { return values[static_cast<int>(m)]; }
    double& operator[](Metric m) { return values[static_cast<int>(m)]; }
};

// The metrics of `ps` right after a computation (Search_Node_Mesh) has run on it.
Metrics compute_metrics(const ProcessState& ps);
