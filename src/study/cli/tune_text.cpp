#include "study/cli/tune_text.h"

#include <algorithm>

#include "model/parameter_fields.h"
#include "study/cli/metrics_text.h"
#include "study/field_values.h"

namespace {

constexpr Field Gains[] = {Field::P_Factor, Field::I_Factor, Field::D_Factor};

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

std::string tune_table(const TuneReport& r)
{
    std::string text = "tune: " + r.label + " over " + std::to_string(r.plants) +
                       " plants: " + r.description + "\n" + r.search + "\n";
    for (const std::string& note : r.notes) {
        text += "note: " + note + "\n";
    }
    text += "\n";
    std::vector<std::vector<std::string>> rows = {{"", "start", "tuned"}};
    for (const Field gain : Gains) {
        const bool free = std::find(r.free.begin(), r.free.end(), gain) != r.free.end();
        std::string name = field_info(gain).name;
        name += free ? " (free)" : "";
        rows.push_back({name, field_value_text(field_value(*r.start.settings, gain)),
                        field_value_text(field_value(*r.tuned.settings, gain))});
    }
    const auto both = [&](const char* name, auto value) {
        rows.push_back({name, value(r.start.design), value(r.tuned.design)});
    };
    both("worst-case stable_width [codes]",
         [](const CandidateScore& s) { return readable_value(s.worst_width, true); });
    both("worst-case noise_at_mark [mm]",
         [](const CandidateScore& s) { return readable_value(s.worst_noise, false); });
    both("plants with the operating point outside the stable range",
         [](const CandidateScore& s) { return std::to_string(s.outside_points); });
    both("plants saturated at the operating point",
         [](const CandidateScore& s) { return std::to_string(s.saturated_points); });
    both("controller idle (moves no code at any plant)",
         [](const CandidateScore& s) { return std::string(s.idle ? "yes" : "no"); });
    text += aligned_rows(rows);
    text += "\nThe nominal plant, as run computes it (tuned: what run --ini on --ini-out prints):\n";
    text += metrics_table({{"start", r.start.nominal}, {"tuned", r.tuned.nominal}});
    return text;
}
