/*
 * Writes the results of one robustness study as an aligned table, as JSON and as CSV. The table
 * and the JSON walk metric_table and take each summary by the metric's number, while the CSV walks
 * the plants and their own metrics. All three number the plants by their index in the design, from
 * 0, so a plant named in one can be looked up in the others. The report's `design` and `base` are
 * borrowed pointers used without a test, so both must be set before a call that reads them.
 */
#include "study/cli/robust_text.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "model/parameter_fields.h"
#include "study/cli/command_common.h"
#include "study/cli/json_text.h"
#include "study/cli/metrics_text.h"
#include "study/map_csv.h"

namespace dc::cli {

using dc::tune::design_point_text;
using dc::tune::MetricSummary;
using dc::tune::Plant_Deviation_Fields;

using dc::study::FieldSetting;
using dc::study::map_csv_row;
using dc::study::metric_table;
using dc::study::MetricInfo;
using dc::study::Metrics;
using dc::study::metrics_csv_header;

using dc::model::Field;
using dc::model::field_info;
using dc::model::field_value;

namespace {

std::string plant_name(size_t index) { return "plant " + std::to_string(index); }

// The value plant `index` gives to `field`: its setting, else the base state's.
double plant_value(const RobustReport& report, size_t index, Field field)
{
    // A point lists settings just for the fields it changes, so a field not found here has the
    // base value. The first match wins, and `index` must be below the number of points.
    for (const FieldSetting& setting : report.design->points[index]) {
        if (setting.field == field) {
            return setting.value;
        }
    }
    return field_value(*report.base, field);
}

}  // namespace

std::string robust_table(const RobustReport& report)
{
    std::string text = "robust: " + report.label + " over " + std::to_string(report.design->points.size()) +
                       " plants: " + report.description + "\n" +
                       (report.response.empty() ? "" : report.response + "\n");
    std::vector<std::vector<std::string>> rows = {
        {"metric", "nominal", "worst", "worst at", "plants at worst", "p5", "p50", "p95", "unit"}};
    // A set, so that a plant that is worst for several metrics is described once, and in rising
    // order: if plant 7 is worst for two metrics and plant 3 for another, the list shows 3, then
    // 7.
    std::set<size_t> worst_plants;
    for (const MetricInfo& info : metric_table()) {
        const MetricSummary& s = report.summaries[static_cast<int>(info.metric)];
        const auto value = [&](double v) { return readable_value(v, info.integral); };
        const bool has_worst = s.worst_index.has_value();
        // Where every plant has the worst value, no plant is the one to name.
        const bool all_alike =
            std::all_of(report.metrics.begin(), report.metrics.end(),
                        [&](const Metrics& m) { return same_value(m[info.metric], s.worst); });
        // Without a worst index the column shows "-". If nine plants share one width it shows
        // "all"; if only plant 4 is narrower it shows "plant 4".
        const std::string worst_at = !has_worst ? "-" : all_alike ? "all" : plant_name(*s.worst_index);
        rows.push_back({info.name, value(s.nominal), has_worst ? value(s.worst) : "-", worst_at,
                        has_worst ? std::to_string(s.worst_count) : "-", value(s.p5), value(s.p50),
                        value(s.p95), info.unit});
        // A metric that is alike in every plant adds none to the list, so the list under "worst
        // plants:" can be empty.
        if (has_worst && !all_alike) {
            worst_plants.insert(*s.worst_index);
        }
    }
    text += aligned_rows(rows);
    text += "worst plants:\n";
    for (const size_t plant : worst_plants) {
        text += "  " + plant_name(plant) + ": " + design_point_text(*report.design, plant) + "\n";
    }
    return text;
}

std::string robust_json(const RobustReport& report)
{
    // The JSON is built from the inside out. Each value handed to json_object is already JSON
    // text, so texts must first go through json_string, while numbers and null are passed bare.
    std::vector<std::string> plants;
    for (size_t i = 0; i < report.design->points.size(); ++i) {
        std::vector<std::pair<std::string, std::string>> settings;
        for (const FieldSetting& setting : report.design->points[i]) {
            settings.emplace_back(field_info(setting.field).name, json_number(setting.value));
        }
        plants.push_back(json_object({{"plant", std::to_string(i)}, {"settings", json_object(settings)}}));
    }
    std::vector<std::pair<std::string, std::string>> metrics;
    for (const MetricInfo& info : metric_table()) {
        const MetricSummary& s = report.summaries[static_cast<int>(info.metric)];
        // The worst plant and the count of plants sharing its value become null together, when the
        // summary has no worst index.
        metrics.emplace_back(
            info.name, json_object({{"nominal", json_number(s.nominal)},
                                    {"worst", json_number(s.worst)},
                                    {"worst_plant", s.worst_index ? std::to_string(*s.worst_index) : "null"},
                                    {"worst_plants", s.worst_index ? std::to_string(s.worst_count) : "null"},
                                    {"p5", json_number(s.p5)},
                                    {"p50", json_number(s.p50)},
                                    {"p95", json_number(s.p95)},
                                    {"undefined", std::to_string(s.undefined_count)}}));
    }
    // A plant or a metric a line.
    const JsonLayout one_a_line{"\n  ", ",\n  ", ""};
    const std::string design = json_object(
        {{"description", json_string(report.description)}, {"plants", json_array(plants, one_a_line)}});
    return json_object({{"file", json_string(report.label)},
                        {"design", design},
                        {"response", json_string(report.response)},
                        {"metrics", json_object(metrics, one_a_line)}},
                       {"", ",\n ", ""}) +
           "\n";
}

std::string robust_csv(const RobustReport& report)
{
    // The description must be free of line breaks, since what follows one would stand on a line
    // without the leading "#".
    std::string text = "# diameter_study robust\n# design: " + report.description +
                       "\n# base: " + settings_line(*report.base) + "\n";
    // The columns here and the values in the loop below must keep the same order: plant number,
    // then Plant_Deviation_Fields. Both loop over that list, so a change to it reaches the header
    // and the rows.
    std::vector<std::string> columns = {"plant"};
    for (const Field field : Plant_Deviation_Fields) {
        columns.emplace_back(field_info(field).name);
    }
    text += metrics_csv_header(columns);
    // Rows follow the metrics, not the design's points, so a plant without metrics gets no row.
    // There must not be more metrics than points, because plant_value looks up the point with the
    // same index.
    for (size_t i = 0; i < report.metrics.size(); ++i) {
        // The plant number is stored as a double because it shares one list with the field values.
        std::vector<double> values = {static_cast<double>(i)};
        for (const Field field : Plant_Deviation_Fields) {
            values.push_back(plant_value(report, i, field));
        }
        text += map_csv_row(values, report.metrics[i]);
    }
    return text;
}

}  // namespace dc::cli
