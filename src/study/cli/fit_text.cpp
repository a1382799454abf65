/*
 * Reports one fit twice, as an aligned text table and as JSON, both from a FitReport whose result
 * pointer must be set. Two index orders meet here: start values, fitted values and profile slopes
 * follow Deviation_Fields, while sigmas, margins, correlations and combination directions follow
 * the result's fitted list. index_in leads from the first order to the second, and at_or_nan reads
 * figures that a stopped fit may have left out. proposed_margins and proposed_command build the
 * kind of margins and command lines that both reports take ready-made from the report.
 * not_separated_text serves both outputs, so their wording agrees.
 */
#include "study/cli/fit_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "study/cli/json_text.h"
#include "study/cli/metrics_text.h"

namespace dc::cli {

using dc::fit::Deviation_Fields;
using dc::fit::FitCombination;
using dc::fit::FitProfile;
using dc::fit::FitResult;
using dc::fit::RecordFit;

using dc::study::FieldSetting;

using dc::model::Field;
using dc::model::field_info;

namespace {

// What index_in returns for an absent field. It is the largest size_t, so it lies past the end of
// any vector and at_or_nan would turn it into NaN.
constexpr size_t None = static_cast<size_t>(-1);

// Uncertainties and correlations to three significant digits: more would be noise.
std::string figure(double value)
{
    // NaN and infinity are spelled out before the formatting, so a NaN's sign bit cannot show up
    // as "-nan".
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value > 0 ? "inf" : "-inf";
    }
    char text[32];
    // to_chars writes no terminating zero, so the end comes from written.ptr. Three digits in
    // general format turn 0.012345 into "0.0123" and 1234.5 into "1.23e+03", well within the 32
    // characters.
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 3);
    return std::string(text, written.ptr);
}

std::string name_of(Field field) { return field_info(field).name; }

// A stopped fit leaves some of its figures out: those are unknown.
double at_or_nan(const std::vector<double>& values, size_t i)
{
    return i < values.size() ? values[i] : std::numeric_limits<double>::quiet_NaN();
}

// The position found also indexes the vectors parallel to `fields`, such as the sigmas when
// `fields` is the fitted list. Compare it with None before using it as a plain subscript.
size_t index_in(const std::vector<Field>& fields, Field field)
{
    const auto at = std::find(fields.begin(), fields.end(), field);
    return at == fields.end() ? None : static_cast<size_t>(at - fields.begin());
}

// "0.72 D_Int_Err + 0.69 Power_Q_Max_Err"
std::string combination_text(const FitCombination& c, const std::vector<Field>& fitted)
{
    std::string text;
    for (size_t i = 0; i < fitted.size(); ++i) {
        // Read without a bounds check: a direction needs one coefficient for each fitted field, in
        // the same order.
        const double k = c.direction[i];
        // Leaves out terms that would print as 0 at two decimals: 0.004 is dropped, 0.006 prints
        // as 0.01. If all are that small the text stays empty.
        if (std::fabs(k) < 0.005) {
            continue;
        }
        const std::string size = figure(std::round(std::fabs(k) * 100) / 100);
        // The sign goes into the joint, and the size is printed without it: 0.72 and -0.69 give
        // "0.72 A - 0.69 B". The test is on the text and not on i, because the first fields may
        // have been skipped.
        text += text.empty() ? (k < 0 ? "-" : "") : (k < 0 ? " - " : " + ");
        text += size + " " + name_of(fitted[i]);
    }
    return text;
}

std::string record_text(const FitRecordLabel& r)
{
    std::string text = r.file;
    // Block 0 stands for a file without blocks and is not printed. Block 2 with 40 steps and codes
    // reads "file block 2: 40 steps, diameters and codes", followed by the settings.
    if (r.block != 0) {
        text += " block " + std::to_string(r.block);
    }
    text += ": " + std::to_string(r.steps) + " steps, " + (r.codes ? "diameters and codes" : "diameters");
    for (const FieldSetting& s : r.settings) {
        text += ", " + name_of(s.field) + "=" + readable_value(s.value, false);
    }
    return text;
}

std::string fields_text(const std::vector<Field>& fields, const std::string& none)
{
    std::string text;
    for (size_t i = 0; i < fields.size(); ++i) {
        // Gives "A", "A and B" or "A, B and C". The first position is tested before the last, so a
        // single field gets no " and ".
        text += (i == 0 ? "" : i + 1 == fields.size() ? " and " : ", ") + name_of(fields[i]);
    }
    return text.empty() ? none : text;
}

std::string json_fields(const std::vector<Field>& fields)
{
    std::vector<std::string> names;
    for (const Field f : fields) {
        names.push_back(json_string(name_of(f)));
    }
    return json_array(names);
}

}  // namespace

std::vector<std::pair<Field, double>> proposed_margins(const FitResult& result)
{
    std::vector<std::pair<Field, double>> margins;
    // Bounded by both lists, since a stopped fit can have fewer margins than fitted fields. The
    // finite test drops NaN as well as infinity: margins of 0.04, infinity and 0.7 give 0.1 for
    // the first field, nothing for the second and 0.7 for the third.
    for (size_t i = 0; i < result.fitted.size() && i < result.margins.size(); ++i) {
        if (std::isfinite(result.margins[i])) {
            // At least a tenth: the boxes hold one decimal.
            margins.emplace_back(result.fitted[i], std::max(result.margins[i], 0.1));
        }
    }
    return margins;
}

std::string proposed_command(const std::string& command, const std::string& ini,
                             const std::vector<std::pair<Field, double>>& margins, const std::string& tail)
{
    std::string text = "diameter_study " + command + " --ini " + ini;
    // One --margin option for each pair, in the order given; an empty list leaves just the command
    // and its settings file.
    for (const auto& [field, margin] : margins) {
        text += " --margin " + name_of(field) + "=" + readable_value(margin, false);
    }
    return tail.empty() ? text : text + " " + tail;
}

std::string not_separated_text(const FitResult& result)
{
    std::string text;
    for (const Field field : result.not_separated) {
        text += (text.empty() ? "" : ", ") + name_of(field);
        // Its profile's slopes: which others move along with it where the objective is least.
        for (const FitProfile& p : result.profiles) {
            if (p.field != field) {
                continue;
            }
            std::vector<Field> with;
            for (size_t j = 0; j < Deviation_Fields.size(); ++j) {
                // moved and slopes run over all of Deviation_Fields, including the profiled field
                // itself, which is excluded here. The sign of a slope does not matter: -0.3 names
                // the other field, 0.05 does not.
                if (Deviation_Fields[j] != field && p.moved[j] && std::fabs(p.slopes[j]) >= 0.1) {
                    with.push_back(Deviation_Fields[j]);
                }
            }
            // A field whose profile shows no such partner, or that has no profile, is listed by
            // its name alone.
            if (!with.empty()) {
                text += " (moves with " + fields_text(with, "") + ")";
            }
        }
    }
    return text;
}

std::string fit_table(const FitReport& r)
{
    const FitResult& f = *r.result;
    std::string text = "fit of " + r.label + " to " + std::to_string(r.records.size()) +
                       (r.records.size() == 1 ? " record" : " records") + ": fitted " +
                       fields_text(f.fitted, "nothing");
    std::vector<Field> kept;
    // Everything not fitted, in the order of Deviation_Fields, whatever the reason it was kept;
    // the table's sigma column tells the reasons apart.
    for (const Field field : Deviation_Fields) {
        if (index_in(f.fitted, field) == None) {
            kept.push_back(field);
        }
    }
    if (!kept.empty()) {
        text += "; " + fields_text(kept, "") + " kept as in the settings";
    }
    text += "\n";
    for (size_t i = 0; i < r.records.size(); ++i) {
        // Records are numbered from 1 here, and the residual and code lines below must count the
        // same way to point at the right one.
        text += "  record " + std::to_string(i + 1) + ": " + record_text(r.records[i]) + "\n";
    }

    std::vector<std::vector<std::string>> rows{
        {"deviation", "settings", "fitted", "sigma", "sigma given the others", "margin (2 sigma)"}};
    // Rows differ in length: a deviation that was not fitted ends after its fourth cell, a fitted
    // one has six. aligned_rows has to cope with the short ones.
    for (size_t d = 0; d < Deviation_Fields.size(); ++d) {
        const Field field = Deviation_Fields[d];
        // start and deviations are indexed by d, the position in Deviation_Fields; the figures
        // further down need a, the position in the fitted list. Swapping the two would put one
        // field's figures on another's row.
        std::vector<std::string> row{name_of(field), readable_value(f.start[d], false),
                                     readable_value(f.deviations[d], false)};
        const size_t a = index_in(f.fitted, field);
        if (a == None) {
            // The order of the tests matters: a field held for being undetermined is looked up
            // first, so that it does not read as plain "held" if it is also among the analysed
            // ones. A field in neither list was "not free".
            row.push_back(index_in(f.held_undetermined, field) != None ? "held (not determined)"
                          : index_in(f.analysed, field) != None        ? "held"
                                                                       : "not free");
        } else {
            row.push_back(figure(at_or_nan(f.sigma, a)));
            row.push_back(figure(at_or_nan(f.conditional_sigma, a)));
            const double margin = at_or_nan(f.margins, a);
            // An infinite or missing margin shows as "-"; these are the same fields that
            // proposed_margins leaves out.
            row.push_back(std::isfinite(margin) ? readable_value(margin, false) : "-");
        }
        rows.push_back(row);
    }
    text += "\n" + aligned_rows(rows);

    if (!f.combinations.empty()) {
        text += "\ncombinations the records determine (95 % interval: 2 sigma either side):\n";
        for (const FitCombination& c : f.combinations) {
            // Undetermined combinations are printed too, with a remark, so their value is not
            // taken for a result.
            text += "  " + combination_text(c, f.fitted) + " = " + figure(c.value) + " +- " +
                    figure(c.sigma) + (c.determined ? "" : "  (not determined)") + "\n";
        }
    }
    for (size_t a = 0; a < f.fitted.size(); ++a) {
        // Only pairs with b after a, as the correlation of a pair is the same both ways: three
        // fitted fields give three lines, one field gives none.
        for (size_t b = a + 1; b < f.fitted.size(); ++b) {
            text += "correlation " + name_of(f.fitted[a]) + " / " + name_of(f.fitted[b]) + ": " +
                    figure(a < f.correlation.size() ? at_or_nan(f.correlation[a], b) : NAN) + "\n";
        }
    }
    const std::string apart = not_separated_text(f);
    // A stopped fit may end before the profiles that say it.
    const bool analysed = f.conditional_sigma.size() == f.fitted.size() && !f.profiles.empty();
    text += "not determined separately by these records: " +
            (!analysed       ? std::string("not known (the search stopped before the profiles)")
             : apart.empty() ? std::string("none")
                             : apart) +
            "\n";
    text += "residuals: rms " + figure(f.residual_rms) +
            " mm (the gauge's noise, estimated: " + figure(f.noise_sigma) + " mm); largest " +
            figure(f.largest_residual) + " mm at step " + std::to_string(f.largest_step) +
            (r.records.size() > 1 ? " of record " + std::to_string(f.largest_record + 1) : std::string()) +
            "\n";
    for (size_t i = 0; i < f.records.size(); ++i) {
        const RecordFit& rf = f.records[i];
        // Records with no codes compared get no line, which also avoids a meaningless "0 of 0".
        if (rf.codes > 0) {
            text += "codes of record " + std::to_string(i + 1) + ": rms " + figure(rf.code_rms) + " codes, " +
                    std::to_string(rf.code_mismatches) + " of " + std::to_string(rf.codes) +
                    " steps differ\n";
        }
    }
    text += "\n" + metrics_table({{"settings file", r.file_metrics}, {"fitted", r.fitted_metrics}});
    text += "\n" + r.search + "\n";
    for (const std::string& note : r.notes) {
        text += "note: " + note + "\n";
    }
    // The robust line decides for the whole section: when it is empty, the tune line is not
    // printed either.
    if (!r.robust_line.empty()) {
        text += "\nproposed margins (2 sigma of each fitted deviation):\n  " + r.robust_line + "\n  " +
                r.tune_line + "\n";
        for (const Field field : f.fitted) {
            // Looks for the first fitted field that is not determined separately; the break below
            // keeps the advice to that one, even if several qualify.
            if (index_in(f.not_separated, field) != None) {
                text += "  (" + name_of(field) +
                        " is not determined separately: these margins span more than the records allow; "
                        "with its value known, fit again with --hold " +
                        name_of(field) + " for narrower ones)\n";
                break;
            }
        }
    }
    return text;
}

std::string fit_json(const FitReport& r)
{
    const FitResult& f = *r.result;
    using Members = std::vector<std::pair<std::string, std::string>>;
    std::vector<std::string> records;
    for (size_t i = 0; i < r.records.size(); ++i) {
        const FitRecordLabel& label = r.records[i];
        Members settings;
        for (const FieldSetting& s : label.settings) {
            settings.emplace_back(name_of(s.field), json_number(s.value));
        }
        Members m{{"file", json_string(label.file)},
                  {"block", label.block == 0 ? "null" : std::to_string(label.block)},
                  {"steps", std::to_string(label.steps)},
                  {"codes", label.codes ? "true" : "false"},
                  {"settings", json_object(settings)}};
        // If the fit has fewer records than the report, the residual members are absent from the
        // later ones, not null.
        if (i < f.records.size()) {
            const RecordFit& rf = f.records[i];
            m.emplace_back("residual_rms", json_number(rf.residual_rms));
            m.emplace_back("largest_residual", json_number(rf.largest_residual));
            m.emplace_back("largest_step", std::to_string(rf.largest_step));
            m.emplace_back("codes_compared", std::to_string(rf.codes));
            m.emplace_back("code_rms", json_number(rf.code_rms));
            m.emplace_back("code_mismatches", std::to_string(rf.code_mismatches));
        }
        records.push_back(json_object(m));
    }
    Members deviations;
    for (size_t d = 0; d < Deviation_Fields.size(); ++d) {
        const Field field = Deviation_Fields[d];
        const size_t a = index_in(f.fitted, field);
        // "held" is true for every deviation that was not fitted, without the table's distinction
        // of reasons. It also tells two kinds of null apart: a sigma that does not apply, and one
        // that is infinite or missing in a fitted deviation.
        const bool fitted = a != None;
        deviations.emplace_back(
            name_of(field),
            json_object(
                {{"settings", json_number(f.start[d])},
                 {"fitted", json_number(f.deviations[d])},
                 {"held", fitted ? "false" : "true"},
                 {"sigma", fitted ? json_number(at_or_nan(f.sigma, a)) : "null"},
                 {"conditional_sigma", fitted ? json_number(at_or_nan(f.conditional_sigma, a)) : "null"},
                 {"margin", fitted ? json_number(at_or_nan(f.margins, a)) : "null"}}));
    }
    std::vector<std::string> matrix;
    // Rows and columns follow the fitted list, which is written beside the matrix as "fields".
    // Whatever rows exist are written, so the matrix can be empty.
    for (const std::vector<double>& line : f.correlation) {
        std::vector<std::string> cells;
        for (const double v : line) {
            cells.push_back(json_number(v));
        }
        matrix.push_back(json_array(cells));
    }
    std::vector<std::string> combinations;
    for (const FitCombination& c : f.combinations) {
        Members direction;
        // All coefficients at full precision, including the small ones that combination_text
        // drops.
        for (size_t i = 0; i < f.fitted.size(); ++i) {
            direction.emplace_back(name_of(f.fitted[i]), json_number(c.direction[i]));
        }
        combinations.push_back(json_object({{"direction", json_object(direction)},
                                            {"value", json_number(c.value)},
                                            {"sigma", json_number(c.sigma)},
                                            {"determined", c.determined ? "true" : "false"}}));
    }
    Members margins;
    // Taken from the report and not worked out again from the result, so the JSON shows the
    // margins the caller settled on.
    for (const auto& [field, margin] : r.margins) {
        margins.emplace_back(name_of(field), json_number(margin));
    }
    std::vector<std::string> notes;
    for (const std::string& note : r.notes) {
        notes.push_back(json_string(note));
    }
    std::string metrics = metrics_json({{"settings file", r.file_metrics}, {"fitted", r.fitted_metrics}});
    // Line ends after the metrics would fall between the value and the comma that follows it, so
    // they are removed before the text is embedded.
    while (!metrics.empty() && metrics.back() == '\n') {
        metrics.pop_back();
    }
    // The order here is the order in the output. The longer lists get one entry a line, indented
    // one blank deeper than the outer members.
    const Members members{
        {"file", json_string(r.label)},
        {"records", json_array(records, {"\n  ", ",\n  ", "\n "})},
        {"free", json_fields(f.analysed)},
        {"held", json_fields(r.held)},
        {"fitted", json_fields(f.fitted)},
        {"held_undetermined", json_fields(f.held_undetermined)},
        {"deviations", json_object(deviations, {"\n  ", ",\n  ", "\n "})},
        {"correlation", json_object({{"fields", json_fields(f.fitted)}, {"matrix", json_array(matrix)}})},
        {"combinations", json_array(combinations, {"\n  ", ",\n  ", "\n "})},
        {"not_separated", json_fields(f.not_separated)},
        {"not_separated_text", json_string(not_separated_text(f))},
        {"residuals", json_object({{"rms", json_number(f.residual_rms)},
                                   {"noise_sigma", json_number(f.noise_sigma)},
                                   {"largest", json_number(f.largest_residual)},
                                   {"largest_step", std::to_string(f.largest_step)},
                                   {"largest_record", std::to_string(f.largest_record + 1)}})},
        {"metrics", metrics},
        {"search", json_object({{"evaluations", std::to_string(f.evaluations)},
                                {"seconds", json_number(f.seconds)},
                                {"workers", std::to_string(r.workers)},
                                {"budget", std::to_string(r.budget)},
                                {"stopped", f.stopped ? "true" : "false"},
                                {"text", json_string(r.search)}})},
        {"proposal", json_object({{"margins", json_object(margins)},
                                  {"robust", r.robust_line.empty() ? "null" : json_string(r.robust_line)},
                                  {"tune", r.tune_line.empty() ? "null" : json_string(r.tune_line)}})},
        {"notes", json_array(notes)}};
    return json_object(members, {"\n ", ",\n ", "\n"}) + "\n";
}

}  // namespace dc::cli
