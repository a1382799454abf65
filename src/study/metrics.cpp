#include "study/metrics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/closed_loop.h"

namespace dc::study {

using dc::model::applied_code;
using dc::model::computation_inputs;
using dc::model::ComputationInputs;
using dc::model::Full_Scale;
using dc::model::plant_diameter;
using dc::model::ProcessState;

namespace {

constexpr double Undefined = std::numeric_limits<double>::quiet_NaN();

using M = Metric;

using W = WorstCase;

const std::array<MetricInfo, Metric_Count> table = {{
    {M::stable_begin, "stable_begin", "code", "lowest set index of the stable range (Begin_Mark)", true,
     W::Highest},
    {M::stable_begin_pct, "stable_begin_pct", "%", "stable_begin as percent of full scale (4095)", false,
     W::Highest},
    {M::stable_end, "stable_end", "code", "highest set index of the stable range (End_Mark)", true,
     W::Lowest},
    {M::stable_end_pct, "stable_end_pct", "%", "stable_end as percent of full scale (4095)", false,
     W::Lowest},
    {M::stable_width, "stable_width", "codes",
     "set indexes in the stable range, stable_end - stable_begin + 1 (0 when there is none)", true,
     W::Lowest},
    {M::saturated_count, "saturated_count", "set indexes",
     "set indexes 1..4095 at which the controller saturated", true, W::Highest},
    {M::mark, "mark", "code", "the operating point Mark (set index)", true, W::None},
    {M::mark_in_range, "mark_in_range", "0/1", "1 when the operating point lies in the stable range", true,
     W::Lowest},
    {M::noise_at_mark, "noise_at_mark", "mm",
     "peak-to-peak noise at the operating point; nan when it saturates there or Mark is 0", false,
     W::Highest},
    {M::max_noise_in_range, "max_noise_in_range", "mm",
     "largest noise over the stable range (set indexes 1 and up); nan when the range is empty", false,
     W::Highest},
    {M::actuator_code_at_mark, "actuator_code_at_mark", "code", "actuator code at the operating point", true,
     W::None},
    {M::quantization_error_at_mark, "quantization_error_at_mark", "mm",
     "diameter error of the whole actuator code at the operating point", false, W::Largest_Magnitude},
    {M::final_diameter, "final_diameter", "mm", "diameter at the last step (4095) of the time response",
     false, W::None},
    {M::max_deviation, "max_deviation", "mm",
     "largest |diameter - D_Ext| over steps 1..4095 of the time response", false, W::Highest},
    {M::settling_step, "settling_step", "steps",
     "first step from which the time response stays within the band (+-1% of D_Ext unless chosen) up to "
     "step 4095; nan when it ends outside",
     true, W::Highest},
    {M::response_moved, "response_moved", "0/1",
     "1 when the time response leaves the diameter of its first step: the controller moves the actuator "
     "code at the operating point",
     true, W::Lowest},
    {M::oscillation_at_mark, "oscillation_at_mark", "mm",
     "peak-to-peak oscillation at the operating point as simulated: 0 when the loop rests on one code "
     "(noise_at_mark then shows the value of the set index below); nan when it saturates there or Mark is 0",
     false, W::Highest},
    {M::quiet_begin, "quiet_begin", "code",
     "lowest set index of the quiet range: the unbroken run of set indexes around Mark whose "
     "oscillation (as oscillation_at_mark) stays within the noise tolerance (unless chosen, the band's "
     "whole width); nan when Mark itself is not quiet",
     true, W::Highest},
    {M::quiet_end, "quiet_end", "code", "highest set index of the quiet range; nan when there is none", true,
     W::Lowest},
    {M::quiet_width, "quiet_width", "codes", "set indexes in the quiet range (0 when there is none)", true,
     W::Lowest},
    {M::final_offset, "final_offset", "mm", "final_diameter - D_Ext: the offset the loop keeps", false,
     W::Largest_Magnitude},
    {M::code_step_at_mark, "code_step_at_mark", "mm",
     "diameter change of one actuator code at the operating point on the simulated plant, at the code the "
     "time response ends on",
     false, W::None},
    {M::overshoot, "overshoot", "mm",
     "how far the time response goes past D_Ext to the side away from its first step; 0 if it never does",
     false, W::Highest},
    {M::iae, "iae", "mm*steps",
     "sum over steps 1..4095 of |diameter - D_Ext| (integral of the absolute error)", false, W::Highest},
    {M::D_Ext_Last, "D_Ext_Last", "mm", "carried: last simulated diameter", false, W::None},
    {M::sumError, "sumError", "mm", "carried: controller integrator", false, W::None},
    {M::pid_out_msk, "pid_out_msk", "code units", "carried: last scaled controller output", false, W::None},
    {M::Free_Control, "Free_Control", "%", "last controller output in percent of full scale", false, W::None},
}};

double percent_of_full_scale(double code) { return code / Full_Scale * 100; }

// Largest noise over [first, last]; NaN elements never win (ordered comparisons).
double largest_noise(const ProcessState& ps, int first, int last)
{
    if (first > last) {
        return Undefined;
    }
    double largest = Undefined;
    for (int k = first; k <= last; ++k) {
        const double v = ps.data_Point_Control_Error[k];
        if (std::isnan(largest) || v > largest) {
            largest = v;
        }
    }
    return largest;
}

}  // namespace

std::span<const MetricInfo, Metric_Count> metric_table() { return table; }

const MetricInfo& metric_info(Metric metric) { return table[static_cast<int>(metric)]; }

const MetricInfo* find_metric(std::string_view name)
{
    for (const MetricInfo& info : table) {
        if (name == info.name) {
            return &info;
        }
    }
    return nullptr;
}

Metrics compute_metrics(const ProcessState& ps, const MetricOptions& options)
{
    Metrics m;
    const int begin = ps.Begin_Mark;
    const int end = ps.End_Mark;
    const int mark = static_cast<int>(ps.Mark);
    m[M::stable_begin] = begin;
    m[M::stable_begin_pct] = percent_of_full_scale(begin);
    m[M::stable_end] = end;
    m[M::stable_end_pct] = percent_of_full_scale(end);
    m[M::stable_width] = end >= begin ? end - begin + 1 : 0;

    int saturated = 0;
    for (int k = 1; k <= Full_Scale; ++k) {
        saturated += ps.data_Point_Control_Error[k] < 0 ? 1 : 0;
    }
    m[M::saturated_count] = saturated;

    m[M::mark] = mark;
    m[M::mark_in_range] = (begin <= mark && mark <= end) ? 1 : 0;
    // Element 0 holds the start diameter, not a noise.
    const double noise = mark >= 1 ? ps.data_Point_Control_Error[mark] : Undefined;
    m[M::noise_at_mark] = noise < 0 ? Undefined : noise;
    m[M::max_noise_in_range] = largest_noise(ps, begin < 1 ? 1 : begin, end);
    m[M::actuator_code_at_mark] = ps.data_Point_Ky_out[mark];
    m[M::quantization_error_at_mark] = ps.data_Point_Kx_out[mark];

    const double* response = ps.data_Point_Kz_out;
    m[M::final_diameter] = response[Full_Scale];
    const ResponseFigures figures =
        response_figures(response, ps.D_Ext, ps.D_Ext * (options.band_percent / 100));
    m[M::max_deviation] = figures.max_deviation;
    m[M::settling_step] = figures.settling_step;
    // The plant has no dynamics: one diameter throughout means one actuator code throughout.
    bool moved = false;
    for (int s = 2; s <= Full_Scale && !moved; ++s) {
        moved = !(response[s] == response[1]);
    }
    m[M::response_moved] = moved ? 1 : 0;

    const std::array<double, Full_Scale + 1> oscillation = raw_oscillation(ps);
    m[M::oscillation_at_mark] = mark >= 1 && mark <= Full_Scale ? oscillation[mark] : Undefined;
    const double step = code_step_at_mark(ps);
    m[M::code_step_at_mark] = step;
    const QuietRange quiet = quiet_range(oscillation, mark, noise_tolerance_of(options, ps.D_Ext));
    const bool any_quiet = quiet.begin <= quiet.end;
    m[M::quiet_begin] = any_quiet ? quiet.begin : Undefined;
    m[M::quiet_end] = any_quiet ? quiet.end : Undefined;
    m[M::quiet_width] = any_quiet ? quiet.end - quiet.begin + 1 : 0;
    m[M::final_offset] = figures.final_offset;
    m[M::overshoot] = figures.overshoot;
    m[M::iae] = figures.iae;

    m[M::D_Ext_Last] = ps.D_Ext_Last;
    m[M::sumError] = ps.sumError;
    m[M::pid_out_msk] = ps.pid_out_msk;
    m[M::Free_Control] = ps.Free_Control;
    return m;
}

double noise_tolerance_of(const MetricOptions& options, double D_Ext)
{
    if (!std::isnan(options.noise_tolerance)) {
        return options.noise_tolerance;
    }
    return 2 * (D_Ext * (options.band_percent / 100));
}

ResponseFigures response_figures(const double* response, double target, double band)
{
    ResponseFigures f{};
    f.final_offset = response[Full_Scale] - target;
    double deviation = 0;
    double iae = 0;
    double highest = response[1];
    double lowest = response[1];
    for (int s = 1; s <= Full_Scale; ++s) {
        const double d = std::fabs(response[s] - target);
        iae += d;
        if (std::isnan(d)) {
            deviation = d;  // a response that is not a number has no bound
        } else if (!std::isnan(deviation)) {
            deviation = std::max(deviation, d);
        }
        highest = std::max(highest, response[s]);
        lowest = std::min(lowest, response[s]);
    }
    f.max_deviation = deviation;
    f.iae = iae;
    // The far side of the target from the first step; starting on the target, either side.
    const double first = response[1];
    if (std::isnan(first) || std::isnan(deviation)) {
        f.overshoot = Undefined;
    } else if (first > target) {
        f.overshoot = std::max(0.0, target - lowest);
    } else if (first < target) {
        f.overshoot = std::max(0.0, highest - target);
    } else {
        f.overshoot = deviation;
    }
    int settled_from = Full_Scale + 1;
    for (int s = Full_Scale; s >= 1 && std::fabs(response[s] - target) <= band; --s) {
        settled_from = s;
    }
    f.settling_step = settled_from <= Full_Scale ? settled_from : Undefined;
    return f;
}

std::array<double, Full_Scale + 1> raw_oscillation(const ProcessState& ps)
{
    std::array<double, Full_Scale + 1> oscillation{};
    oscillation[0] = Undefined;
    const double* stored = ps.data_Point_Control_Error;
    for (int k = 1; k <= Full_Scale; ++k) {
        const double v = stored[k];
        if (v < 0) {
            oscillation[k] = Undefined;
        } else if (v == stored[k - 1]) {
            oscillation[k] = 0;  // the copy of an amplitude of exactly 0
        } else {
            oscillation[k] = v;
        }
    }
    return oscillation;
}

QuietRange quiet_range(const std::array<double, Full_Scale + 1>& oscillation, int mark, double tolerance)
{
    const auto quiet = [&](int k) { return k >= 1 && k <= Full_Scale && oscillation[k] <= tolerance; };
    if (!quiet(mark)) {
        return {};
    }
    QuietRange r{mark, mark};
    while (quiet(r.begin - 1)) {
        --r.begin;
    }
    while (quiet(r.end + 1)) {
        ++r.end;
    }
    return r;
}

double code_step_at_mark(const ProcessState& ps)
{
    const int mark = static_cast<int>(ps.Mark);
    if (mark < 0 || mark > Full_Scale) {
        return Undefined;
    }
    // The code the time response ends on: the next one it would apply (a limit cycle steps
    // between it and a neighbour); the operating point's base code when that is not a number.
    const double next = applied_code(ps.temp_1_pid);
    const double code =
        std::clamp(std::isnan(next) ? ps.data_Point_Ky_out[mark] : next, 1.0, Full_Scale - 1.0);
    const ComputationInputs in = computation_inputs(ps);
    // The set variable of the time response, which the computation leaves in temp_2_pid.
    const double g = ps.temp_2_pid;
    const double low = plant_diameter(in.mode_q, code, g, in.f1_Speed_Max, in.f1_Power_Q_Max, in.inner_area);
    const double high =
        plant_diameter(in.mode_q, code + 1, g, in.f1_Speed_Max, in.f1_Power_Q_Max, in.inner_area);
    return std::fabs(high - low);
}

}  // namespace dc::study
