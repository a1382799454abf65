#include "study/metrics.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
     "first step from which the time response stays within +-1% of D_Ext up to step 4095; nan when it "
     "ends outside",
     true, W::Highest},
    {M::response_moved, "response_moved", "0/1",
     "1 when the time response leaves the diameter of its first step: the controller moves the actuator "
     "code at the operating point",
     true, W::Lowest},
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

Metrics compute_metrics(const ProcessState& ps)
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
    double deviation = 0;
    for (int s = 1; s <= Full_Scale; ++s) {
        const double d = std::fabs(response[s] - ps.D_Ext);
        if (std::isnan(d)) {
            deviation = d;  // a response that is not a number has no bound
            break;
        }
        deviation = std::max(deviation, d);
    }
    m[M::max_deviation] = deviation;

    const double band = ps.D_Ext * Settling_Band_Fraction;
    int settled_from = Full_Scale + 1;
    for (int s = Full_Scale; s >= 1 && std::fabs(response[s] - ps.D_Ext) <= band; --s) {
        settled_from = s;
    }
    m[M::settling_step] = settled_from <= Full_Scale ? settled_from : Undefined;
    // The plant has no dynamics: one diameter throughout means one actuator code throughout.
    bool moved = false;
    for (int s = 2; s <= Full_Scale && !moved; ++s) {
        moved = !(response[s] == response[1]);
    }
    m[M::response_moved] = moved ? 1 : 0;

    m[M::D_Ext_Last] = ps.D_Ext_Last;
    m[M::sumError] = ps.sumError;
    m[M::pid_out_msk] = ps.pid_out_msk;
    m[M::Free_Control] = ps.Free_Control;
    return m;
}
