#pragma once
// The figures of one finished computation that the studies report, compare and map. Each
// has a fixed name (used in tables, CSV headers and --metric) and a unit; a value that does
// not exist for a computation (the noise at a saturated operating point, a response that
// never settles) is NaN.

#include <array>
#include <limits>
#include <span>
#include <string_view>

#include "model/process_state.h"

namespace dc::study {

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
    oscillation_at_mark,
    quiet_begin,
    quiet_end,
    quiet_width,
    final_offset,
    code_step_at_mark,
    overshoot,
    iae,
    D_Ext_Last,
    sumError,
    pid_out_msk,
    Free_Control,
};
inline constexpr int Metric_Count = 28;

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

// What the user chooses about the metrics: the settling band and the tolerance of the quiet
// range.
struct MetricOptions {
    // The response counts as settled within this percentage of D_Ext either side.
    double band_percent = 1;
    // The quiet range holds the set indexes whose peak-to-peak oscillation is at most this,
    // in mm; NaN: the default, the band's whole width (2 * band_percent % of D_Ext), an
    // oscillation that fits inside the band.
    double noise_tolerance = std::numeric_limits<double>::quiet_NaN();
};
inline constexpr double Default_Band_Percent = 1;

// The tolerance of the quiet range that `options` give for this D_Ext.
double noise_tolerance_of(const MetricOptions& options, double D_Ext);

// The oscillation of every set index 1..4095 as the simulation measured it: the peak-to-peak
// amplitude, 0 where the loop rested on one code, NaN where it saturated. The computation
// stores an amplitude of exactly 0 as a copy of the element below (the window's rule); that
// copy is what tells it apart, as two set indexes never share a non-zero amplitude to the
// last bit. Element 0 is NaN.
std::array<double, dc::model::Full_Scale + 1> raw_oscillation(const dc::model::ProcessState& ps);

// The quiet range: the unbroken run of set indexes around `mark` whose raw oscillation is at
// most `tolerance`; empty (begin > end) when the operating point itself is not quiet.
struct QuietRange {
    int begin = 1;
    int end = 0;
};
QuietRange quiet_range(const std::array<double, dc::model::Full_Scale + 1>& oscillation, int mark,
                       double tolerance);

// The diameter step of one actuator code at the operating point on the simulated plant:
// |D(c + 1) - D(c)| for the code c the time response ends on (kept within 1..4094), with the
// plant values the computation left in `ps`.
double code_step_at_mark(const dc::model::ProcessState& ps);

struct Metrics {
    std::array<double, Metric_Count> values{};

    double operator[](Metric m) const { return values[static_cast<int>(m)]; }
    double& operator[](Metric m) { return values[static_cast<int>(m)]; }
};

// The metrics of `ps` right after a computation (Search_Node_Mesh) has run on it.
Metrics compute_metrics(const dc::model::ProcessState& ps, const MetricOptions& options = {});

// The time-response metrics of a response `response[1..4095]` around `target`, written
// once for the computation and for made-up responses: final_offset, overshoot, iae,
// max_deviation and settling_step (into +-band around the target).
struct ResponseFigures {
    double final_offset;
    double overshoot;
    double iae;
    double max_deviation;
    double settling_step;  // NaN when the last step lies outside the band
};
ResponseFigures response_figures(const double* response, double target, double band);

}  // namespace dc::study
