/*
 * Scores a candidate set of deviations by simulating every record's response and summing the
 * squared differences from what was recorded. Construction prepares one state template per record
 * and the millimetre size of one code there. Each evaluation then copies a template into the
 * caller's scratch state, applies the deviations and runs the time response. The evaluating
 * methods are const and write only to scratch and locals, so concurrent callers each need their
 * own scratch. The same simulation also serves the per-record report and the mean settled code.
 */
#include "study/fit/fit_objective.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/closed_loop.h"
#include "model/time_response.h"
#include "study/field_values.h"

namespace dc::fit {

using dc::study::apply_field_settings;
using dc::study::apply_field_value;

using dc::model::Array_Size;
using dc::model::compute_time_response;
using dc::model::Full_Scale;
using dc::model::Mode_Q;
using dc::model::plant_diameter;
using dc::model::ProcessState;
using dc::model::real_inner_area;

namespace {

// The diameter of one code at the operating point: the plant's step from the base code to the
// next one (to the one below at full scale), on the state just computed.
double code_step_at_mark(const ProcessState& ps)
{
    const bool mode_q = (ps.Select_Graph & Mode_Q) != 0;
    const double inner = real_inner_area(ps.D_Int_Err_L);
    const double base = ps.data_Point_Ky_out[std::min<uint32_t>(ps.Mark, Full_Scale)];
    // A base code at Full_Scale is lowered by one, so that t + 1 does not pass full scale; a base
    // below 1 is raised to 1.
    const double t = std::clamp(base, 1.0, static_cast<double>(Full_Scale - 1));
    const auto d = [&](double code) {
        return plant_diameter(mode_q, code, ps.temp_2_pid, ps.f1_Speed_Max, ps.f1_Power_Q_Max, inner);
    };
    return std::fabs(d(t + 1) - d(t));
}

}  // namespace

FitObjective::FitObjective(const ProcessState& base, const std::vector<ResponseRecord>& records,
                           bool use_codes)
    : use_codes_(use_codes)
{
    double codes[Array_Size];
    for (const ResponseRecord& record : records) {
        Part part;
        part.state = std::make_unique<ProcessState>(base);
        apply_field_settings(*part.state, record.settings);
        // Only the address is kept, so the records vector must outlive this object and must not
        // reallocate.
        part.record = &record;
        // The response is computed on a copy, which leaves part.state as the untouched template
        // that simulate starts from. The code step is thus fixed before any candidate's deviations
        // are applied, and the weight of a code difference is the same for all candidates.
        auto scratch = std::make_unique<ProcessState>(*part.state);
        scratch->Redraw_Sign = false;
        compute_time_response(*scratch, codes);
        part.code_step = code_step_at_mark(*scratch);
        parts_.push_back(std::move(part));
    }
}

void FitObjective::simulate(const Part& part, const Deviations& deviations, ProcessState& scratch,
                            double* codes) const
{
    // The full copy wipes whatever the previous candidate or record left in scratch. The
    // deviations go on after it, and so override any value the record's settings gave the same
    // fields.
    scratch = *part.state;
    for (size_t i = 0; i < Deviation_Fields.size(); ++i) {
        apply_field_value(scratch, Deviation_Fields[i], deviations[i]);
    }
    scratch.Redraw_Sign = false;
    compute_time_response(scratch, codes);
}

FitObjective::Sums FitObjective::sums(const Deviations& deviations, ProcessState& scratch) const
{
    double codes[Array_Size];
    Sums sums;
    for (const Part& part : parts_) {
        simulate(part, deviations, scratch, codes);
        const ResponseRecord& record = *part.record;
        double d_sum = 0;
        double c_sum = 0;
        // Step 0 is not compared; diameters() subtracts one per record to match.
        for (size_t s = 1; s < record.steps(); ++s) {
            const double e = record.diameter[s] - scratch.data_Point_Kz_out[s];
            d_sum += e * e;
            // NaN marks a step without a recorded code. The code difference is turned into
            // millimetres before weighting, so that it can be added to the diameters' squares: 2
            // codes at 0.01 mm each count as 0.02 mm times Code_Weight.
            if (use_codes_ && !std::isnan(record.code[s])) {
                const double c = (record.code[s] - codes[s]) * part.code_step * Code_Weight;
                c_sum += c * c;
            }
        }
        sums.diameters += d_sum;
        sums.total += d_sum + c_sum;
    }
    // A NaN total would make every comparison false, whereas infinity simply loses to any finite
    // candidate.
    if (!std::isfinite(sums.total)) {
        const double inf = std::numeric_limits<double>::infinity();
        return {inf, inf};
    }
    return sums;
}

RecordFit FitObjective::record_fit(size_t record_index, const Deviations& deviations,
                                   ProcessState& scratch) const
{
    double codes[Array_Size];
    const Part& part = parts_[record_index];
    const ResponseRecord& record = *part.record;
    simulate(part, deviations, scratch, codes);
    RecordFit fit;
    fit.code_step = part.code_step;
    fit.diameter.assign(scratch.data_Point_Kz_out, scratch.data_Point_Kz_out + record.steps());
    fit.code.assign(codes, codes + record.steps());
    double d_sum = 0;
    double c_sum = 0;
    for (size_t s = 1; s < record.steps(); ++s) {
        const double e = record.diameter[s] - fit.diameter[s];
        d_sum += e * e;
        ++fit.diameters;
        // The residual keeps its sign, recorded minus simulated, while its size decides. On equal
        // size the earlier step stays.
        if (!(std::fabs(e) <= std::fabs(fit.largest_residual))) {
            fit.largest_residual = e;
            fit.largest_step = s;
        }
        // Codes are compared here whatever use_codes_ says, in plain code units without the
        // weight, so these figures do not add up to the objective.
        if (!std::isnan(record.code[s])) {
            const double c = record.code[s] - codes[s];
            c_sum += c * c;
            ++fit.codes;
            fit.code_mismatches += c != 0 ? 1 : 0;
        }
    }
    fit.residual_rms = std::sqrt(d_sum / static_cast<double>(fit.diameters));
    // A record without codes reports 0 instead of dividing by zero.
    fit.code_rms = fit.codes > 0 ? std::sqrt(c_sum / static_cast<double>(fit.codes)) : 0;
    return fit;
}

size_t FitObjective::diameters() const
{
    size_t n = 0;
    for (const Part& part : parts_) {
        // The subtraction is unsigned, so each record must hold at least one step.
        n += part.record->steps() - 1;
    }
    return n;
}

double FitObjective::settled_code(size_t record, const Deviations& deviations, ProcessState& scratch) const
{
    double codes[Array_Size];
    const Part& part = parts_[record];
    simulate(part, deviations, scratch, codes);
    double sum = 0;
    int n = 0;
    // Runs over the simulated array, not the recorded steps, so the mean does not depend on the
    // record's length.
    for (int s = Array_Size / 2; s < Array_Size; ++s) {
        sum += codes[s];
        ++n;
    }
    return sum / n;
}

}  // namespace dc::fit
