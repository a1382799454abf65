/*
 * Turns the outcome of a tuning, a TuneReport, into three texts: a table for reading, JSON and
 * CSV. All three take their worst-case figures from one list, Figures, and their wording of the
 * requirements from requirements_text, so they stay in step with each other. The table and the
 * JSON set the start beside the tuned gains and add the front, whose points refer to candidates of
 * the search by index; the CSV lists the candidates themselves. A report may come without a search
 * result, and each writer then leaves out what depends on it. Nothing here computes a score or
 * writes a file.
 */
#include "study/cli/tune_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "model/parameter_fields.h"
#include "study/cli/json_text.h"
#include "study/cli/metrics_text.h"
#include "study/field_values.h"
#include "study/map_csv.h"

namespace dc::cli {

using dc::tune::CandidateScore;
using dc::tune::FrontPoint;
using dc::tune::stage_name;
using dc::tune::TuneCandidate;
using dc::tune::TuneRequirements;

using dc::study::field_value_text;
using dc::study::FieldSetting;
using dc::study::Metric;
using dc::study::metric_info;
using dc::study::metric_table;
using dc::study::metric_text;
using dc::study::MetricInfo;
using dc::study::noise_tolerance_of;

using dc::model::Field;
using dc::model::field_info;
using dc::model::field_value;
using dc::model::ProcessState;

namespace {

// This order is the order of the gains in gains_text, in the table's rows and in the JSON of both
// sides.
constexpr Field Gains[] = {Field::P_Factor, Field::I_Factor, Field::D_Factor};

// std::to_chars ignores the locale, so the decimal sign is always a point. It writes no
// terminating zero, hence the length from written.ptr; six significant digits, a sign and an
// exponent fit well within 32 characters.
std::string short_number(double v)
{
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 6);
    return std::string(text, written.ptr);
}

// For a limit, where infinity means that none is set; settling_value below words an infinite
// result instead.
std::string steps_text(double steps) { return std::isinf(steps) ? "none" : short_number(steps); }

std::string settling_value(double steps)
{
    return std::isinf(steps) ? std::string("never") : readable_value(steps, true);
}

// For example "3 of 27 plants".
std::string count_of(int count, size_t plants)
{
    return std::to_string(count) + " of " + std::to_string(plants) + " plants";
}

// One worst-case figure of a score, for the table, JSON and CSV.
struct Figure {
    // Also the key by which figure_text recognises the settling step, so renaming that entry
    // changes how the table shows it.
    const char* name;  // JSON and CSV
    const char* row;   // the table
    // A plain function pointer, so the lambdas in Figures must not capture anything.
    double (*value)(const CandidateScore&);
    bool integral;
};

// The order here is the order of the table's rows, the JSON members and the CSV columns. The CSV's
// header and its rows both loop over this list, so a new entry reaches both at once.
const Figure Figures[] = {
    {"worst_stable_width", "worst-case stable_width [codes]",
     [](const CandidateScore& s) { return s.worst_width; }, true},
    {"worst_quiet_width", "worst-case quiet_width [codes]",
     [](const CandidateScore& s) { return s.worst_quiet_width; }, true},
    {"worst_final_offset", "worst-case final_offset [mm]",
     [](const CandidateScore& s) { return s.worst_offset; }, false},
    {"worst_settling_step", "worst-case settling_step [steps]",
     [](const CandidateScore& s) { return s.worst_settling; }, true},
    {"worst_overshoot", "worst-case overshoot [mm]",
     [](const CandidateScore& s) { return s.worst_overshoot; }, false},
    {"worst_oscillation_at_mark", "worst-case oscillation_at_mark [mm]",
     [](const CandidateScore& s) { return s.worst_oscillation; }, false},
    {"worst_iae", "worst-case iae [mm*steps]", [](const CandidateScore& s) { return s.worst_iae; }, false},
    {"worst_noise_at_mark", "worst-case noise_at_mark [mm]",
     [](const CandidateScore& s) { return s.worst_noise; }, false},
};

std::string figure_text(const Figure& f, const CandidateScore& s)
{
    const double v = f.value(s);
    // The settling step can be infinite, which the table shows as "never".
    if (std::string(f.name) == "worst_settling_step") {
        return settling_value(v);
    }
    return readable_value(v, f.integral);
}

std::string json_gains(const std::vector<FieldSetting>& gains)
{
    std::string text = "{";
    for (size_t i = 0; i < gains.size(); ++i) {
        text += std::string(i == 0 ? "" : ", ") + json_string(field_info(gains[i].field).name) + ": " +
                json_number(gains[i].value);
    }
    return text + "}";
}

// Lists the three gains whether free or fixed; the front instead passes a candidate's own list to
// the overload above.
std::string json_gains(const ProcessState& ps)
{
    std::vector<FieldSetting> gains;
    for (const Field g : Gains) {
        gains.push_back({g, field_value(ps, g)});
    }
    return json_gains(gains);
}

// Each member brings its own leading comma, so the text can only follow a member already written
// in the same object.
std::string json_figures(const CandidateScore& s)
{
    std::string text;
    for (const Figure& f : Figures) {
        text += ", " + json_string(f.name) + ": " + json_number(f.value(s));
    }
    return text;
}

// side.settings is dereferenced and must be set. "misses" is an empty string for an acceptable
// side, so the key is present either way.
std::string json_side(const TunedSide& side, const TuneReport& r)
{
    std::string text = "{\"gains\": " + json_gains(*side.settings) +
                       ", \"acceptable\": " + (side.design.acceptable ? "true" : "false") +
                       ", \"misses\": " + json_string(misses_text(side.design, r.plants, r.requirements)) +
                       json_figures(side.design) + ",\n   \"nominal\": {";
    for (const MetricInfo& info : metric_table()) {
        // Metric{} is the metric with the value zero; the commas come out right as long as
        // metric_table lists that one first.
        text += std::string(info.metric == Metric{} ? "" : ", ") + json_string(info.name) + ": " +
                json_number(side.nominal[info.metric]);
    }
    return text + "}}";
}

}  // namespace

std::string gains_text(const ProcessState& ps)
{
    std::string text;
    for (const Field gain : Gains) {
        // Appended piece by piece: "=" + a temporary string trips GCC 12's -Wrestrict.
        text += text.empty() ? "" : " ";
        text += field_info(gain).name;
        text += '=';
        text += field_value_text(field_value(ps, gain));
    }
    return text;
}

// Words an unset requirement instead of printing its marker: NaN for the offset tolerance,
// infinity for the settling and overshoot limits. D_Ext serves to give the band in mm as well: 2 %
// of 50 mm reads as 1 mm.
std::string requirements_text(const TuneRequirements& r, double D_Ext)
{
    const std::string offset = std::isnan(r.offset_tolerance) ? "one code step (code_step_at_mark)"
                                                              : short_number(r.offset_tolerance) + " mm";
    const std::string settle =
        std::isinf(r.settle_steps) ? "by the last step" : "within " + short_number(r.settle_steps) + " steps";
    const std::string overshoot = std::isinf(r.max_overshoot)
                                      ? "no overshoot limit"
                                      : "overshoot <= " + short_number(r.max_overshoot) + " mm";
    return "operating point inside the stable range and not saturated, |final_offset| <= " + offset +
           ", settling into +-" + short_number(r.metrics.band_percent) + "% of D_Ext (" +
           short_number(D_Ext * (r.metrics.band_percent / 100)) + " mm) " + settle + ", " + overshoot +
           ", at every plant; rank by worst-case " + metric_info(r.rank_by).name +
           ", then oscillation_at_mark, then iae";
}

// The order of the tests matters: an acceptable score gives an empty text, and an idle controller
// is named as such without the counts. Otherwise each kind of miss is listed with its number of
// plants, joined by "; ".
std::string misses_text(const CandidateScore& s, size_t plants, const TuneRequirements& r)
{
    if (s.acceptable) {
        return {};
    }
    if (s.idle) {
        return "the controller is idle (moves no code at any plant)";
    }
    std::vector<std::string> misses;
    const auto add = [&](int count, const std::string& what) {
        // A requirement met at every plant has a count of zero and is left out.
        if (count > 0) {
            misses.push_back(what + " at " + count_of(count, plants));
        }
    };
    add(s.saturated_points, "saturated at the operating point");
    add(s.outside_points, "operating point outside the stable range");
    add(s.offset_misses, "final_offset beyond the tolerance");
    add(s.settling_misses, std::isinf(r.settle_steps)
                               ? std::string("not inside the band at the last step")
                               : "not settled within " + short_number(r.settle_steps) + " steps");
    add(s.overshoot_misses, "overshoot beyond the limit");
    std::string text;
    for (const std::string& m : misses) {
        text += (text.empty() ? "" : "; ") + m;
    }
    return text;
}

// The rows are collected in full before they are laid out, because a column's width depends on its
// longest cell. Both sides' settings are dereferenced and must be set.
std::string tune_table(const TuneReport& r)
{
    std::string text = "tune: " + r.label + " over " + std::to_string(r.plants) +
                       " plants: " + r.description + "\n" + r.search +
                       "\nrequirements: " + requirements_text(r.requirements, r.D_Ext) + "\n";
    for (const std::string& note : r.notes) {
        text += "note: " + note + "\n";
    }
    text += "\n";
    std::vector<std::vector<std::string>> rows = {{"", "start", "tuned"}};
    for (const Field gain : Gains) {
        // Marks the gains the search was allowed to change; the others are listed too, so the
        // table shows the complete setting.
        const bool free = std::find(r.free.begin(), r.free.end(), gain) != r.free.end();
        std::string name = field_info(gain).name;
        name += free ? " (free)" : "";
        rows.push_back({name, field_value_text(field_value(*r.start.settings, gain)),
                        field_value_text(field_value(*r.tuned.settings, gain))});
    }
    // Applies one function to both scores, so the start and tuned columns cannot come from
    // different figures. value is auto because each caller passes a lambda of its own type.
    const auto both = [&](const std::string& name, auto value) {
        rows.push_back({name, value(r.start.design), value(r.tuned.design)});
    };
    both("acceptable", [](const CandidateScore& s) { return std::string(s.acceptable ? "yes" : "no"); });
    for (const Figure& f : Figures) {
        both(f.row, [&](const CandidateScore& s) { return figure_text(f, s); });
    }
    // count is a pointer to a member of CandidateScore, which lets one helper serve the five
    // counts below.
    const auto plants_row = [&](const std::string& name, int CandidateScore::*count) {
        both(name, [&](const CandidateScore& s) { return std::to_string(s.*count); });
    };
    plants_row("plants beyond the offset tolerance", &CandidateScore::offset_misses);
    plants_row("plants not settled within the limit", &CandidateScore::settling_misses);
    plants_row("plants beyond the overshoot limit", &CandidateScore::overshoot_misses);
    plants_row("plants with the operating point outside the stable range", &CandidateScore::outside_points);
    plants_row("plants saturated at the operating point", &CandidateScore::saturated_points);
    both("controller idle (moves no code at any plant)",
         [](const CandidateScore& s) { return std::string(s.idle ? "yes" : "no"); });
    text += aligned_rows(rows);

    // The front's points hold indexes into the result's candidates, so without a result the
    // section is left out.
    if (r.result != nullptr) {
        text +=
            "\nThe front: the best setting evaluated for each settling limit (the other requirements as "
            "above):\n";
        std::vector<std::vector<std::string>> front = {{"settling limit", "gains", "stable_width",
                                                        "quiet_width", "settling_step", "final_offset",
                                                        "iae"}};
        for (const FrontPoint& p : r.front) {
            // candidate is empty when no setting was found for this limit. The row still has seven
            // cells, as many as the header.
            if (!p.candidate) {
                front.push_back({steps_text(p.settle_steps), "none found", "", "", "", "", ""});
                continue;
            }
            const TuneCandidate& c = r.result->candidates[*p.candidate];
            std::string gains;
            // The gains are joined without names, as in "2/0.5". The line under the table names
            // them from r.free, so a candidate's gains must be in the same order as that list.
            for (const FieldSetting& g : c.gains) {
                gains += (gains.empty() ? "" : "/") + field_value_text(g.value);
            }
            front.push_back(
                {steps_text(p.settle_steps), gains, readable_value(c.score.worst_width, true),
                 readable_value(c.score.worst_quiet_width, true), settling_value(c.score.worst_settling),
                 readable_value(c.score.worst_offset, false), readable_value(c.score.worst_iae, false)});
        }
        text += aligned_rows(front);
        std::string names;
        for (const Field f : r.free) {
            names += (names.empty() ? "" : "/") + std::string(field_info(f).name);
        }
        text += "(gains: " + names + "; worst cases over the plants)\n";
    }
    text += "\nThe nominal plant, as run computes it (tuned: what run --ini on --ini-out prints):\n";
    text += metrics_table({{"start", r.start.nominal}, {"tuned", r.tuned.nominal}});
    return text;
}

// Builds the object by hand, piece by piece, so the commas and braces in the literals must match
// across the calls.
std::string tune_json(const TuneReport& r)
{
    const TuneRequirements& q = r.requirements;
    std::string text = "{\"file\": " + json_string(r.label) +
                       ",\n \"design\": " + json_string(r.description) +
                       ", \"plants\": " + std::to_string(r.plants) +
                       ",\n \"requirements\": {\"band_percent\": " + json_number(q.metrics.band_percent) +
                       ", \"noise_tolerance\": " + json_number(noise_tolerance_of(q.metrics, r.D_Ext)) +
                       ", \"offset_tolerance\": " + json_number(q.offset_tolerance) +
                       ", \"settle_steps\": " + json_number(q.settle_steps) +
                       ", \"max_overshoot\": " + json_number(q.max_overshoot) +
                       ", \"rank_by\": " + json_string(metric_info(q.rank_by).name) +
                       ", \"text\": " + json_string(requirements_text(q, r.D_Ext)) +
                       "},\n \"search\": " + json_string(r.search) + ",\n \"notes\": [";
    for (size_t i = 0; i < r.notes.size(); ++i) {
        text += std::string(i == 0 ? "" : ", ") + json_string(r.notes[i]);
    }
    text += "],\n \"start\": " + json_side(r.start, r) + ",\n \"tuned\": " + json_side(r.tuned, r) +
            ",\n \"front\": [";
    for (size_t i = 0; i < r.front.size(); ++i) {
        const FrontPoint& p = r.front[i];
        text += std::string(i == 0 ? "\n  " : ",\n  ") + "{\"settle_steps\": " + json_number(p.settle_steps);
        // Tested before the result is used below: a limit with no setting, or a report with no
        // search, still gets its entry, with null for the gains and no figures.
        if (!p.candidate || r.result == nullptr) {
            text += ", \"gains\": null}";
            continue;
        }
        const TuneCandidate& c = r.result->candidates[*p.candidate];
        text += ", \"gains\": " + json_gains(c.gains) + json_figures(c.score) + "}";
    }
    return text + "]}\n";
}

// Starts with three comment lines marked by # and then one header line. The header is put together
// in several pieces, and the loop below must append its values in exactly that order.
std::string tune_csv(const TuneReport& r)
{
    std::string text = "# diameter_study tune " + r.label + "\n# design: " + r.description +
                       "\n# requirements: " + requirements_text(r.requirements, r.D_Ext) +
                       "\nsetting,stage,batch";
    // One column for each free gain; the rows print c.gains instead, so each candidate must hold
    // the same gains in the same order.
    for (const Field f : r.free) {
        text += std::string(",") + field_info(f).name;
    }
    text += ",acceptable,shortfall";
    for (const Figure& f : Figures) {
        text += std::string(",") + f.name;
    }
    text += ",offset_misses,settling_misses,overshoot_misses,outside_plants,saturated_plants,idle\n";
    // Without a search there are no settings to list, and the text ends after the header.
    if (r.result == nullptr) {
        return text;
    }
    for (size_t i = 0; i < r.result->candidates.size(); ++i) {
        const TuneCandidate& c = r.result->candidates[i];
        const CandidateScore& s = c.score;
        // Settings are numbered from 0 here, whereas the picture of the search counts from 1:
        // setting 0 is its dot at 1.
        text += std::to_string(i) + "," + stage_name(c.stage) + "," + std::to_string(c.batch);
        for (const FieldSetting& g : c.gains) {
            text += "," + metric_text(g.value);
        }
        // Written as 1 or 0, like idle at the end of the row.
        text += std::string(",") + (s.acceptable ? "1" : "0") + "," + metric_text(s.shortfall);
        for (const Figure& f : Figures) {
            text += "," + metric_text(f.value(s));
        }
        // The order must follow the last part of the header: offset, settling, overshoot, outside,
        // saturated. All five are plain counts, so a swap would go unnoticed.
        for (const int n :
             {s.offset_misses, s.settling_misses, s.overshoot_misses, s.outside_points, s.saturated_points}) {
            text += "," + std::to_string(n);
        }
        text += std::string(",") + (s.idle ? "1" : "0") + "\n";
    }
    return text;
}

}  // namespace dc::cli
