/*
 * Turns computed metrics into text: a table to read, JSON for programs and a help list. The three
 * walk metric_table() in its order, so rows, JSON keys and help lines follow one another alike.
 * The table is first built as rows of cells, with numbers going through readable_value, and
 * aligned_rows then measures the columns and joins them. Nothing is kept between calls.
 */
#include "study/cli/metrics_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "study/cli/json_text.h"
#include "study/map_csv.h"

namespace dc::cli {

using dc::study::metric_table;
using dc::study::metric_text;
using dc::study::MetricInfo;

// Seven significant digits are plenty to read; the CSV and JSON keep every digit.
std::string readable_value(double value, bool integral)
{
    if (!std::isfinite(value)) {
        return metric_text(value);
    }
    char buffer[64];
    // General format drops trailing zeros and turns to an exponent for large values: 1234.56789
    // gives 1234.568, and 12345678 gives 1.234568e+07 unless `integral`.
    const auto written =
        integral ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0)
                 : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
    return std::string(buffer, written.ptr);
}

namespace {

std::string padded(const std::string& text, size_t width)
{
    // The min keeps the unsigned subtraction from wrapping round when the text is longer than the
    // width.
    return text + std::string(width - std::min(width, text.size()), ' ');
}

}  // namespace

// NaN never equals itself, so a metric that is NaN in both columns would otherwise count as
// different.
bool same_value(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

std::string aligned_rows(const std::vector<std::vector<std::string>>& rows)
{
    std::vector<size_t> widths;
    for (const auto& row : rows) {
        // Rows may differ in length; the widths only grow, to the longest row seen.
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (size_t c = 0; c < row.size(); ++c) {
            widths[c] = std::max(widths[c], row[c].size());
        }
    }
    std::string text;
    for (const auto& row : rows) {
        std::string line;
        for (size_t c = 0; c < row.size(); ++c) {
            line += c + 1 == row.size() ? row[c] : padded(row[c], widths[c] + 2);
        }
        // An empty last cell leaves the padding of the cell before it at the line's end.
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        text += line + "\n";
    }
    return text;
}

std::string metrics_table(const std::vector<LabelledMetrics>& columns)
{
    // With two or more columns the first cell carries the mark of a row whose values differ.
    const bool marked = columns.size() > 1;
    std::vector<std::vector<std::string>> rows;
    rows.push_back({marked ? "  metric" : "metric"});
    for (const LabelledMetrics& column : columns) {
        rows.back().push_back(column.label);
    }
    rows.back().push_back("unit");
    for (const MetricInfo& info : metric_table()) {
        std::vector<std::string> row{info.name};
        bool different = false;
        for (const LabelledMetrics& column : columns) {
            row.push_back(readable_value(column.metrics[info.metric], info.integral));
            // Compares the unrounded values with the first column, so 1.00000001 and 1.00000002
            // are marked although both read as 1.
            different =
                different || !same_value(column.metrics[info.metric], columns.front().metrics[info.metric]);
        }
        if (marked) {
            // Both prefixes are two characters wide, as in the header, so the names stay aligned.
            row.front() = (different ? "* " : "  ") + row.front();
        }
        row.push_back(info.unit);
        rows.push_back(row);
    }
    std::string text = aligned_rows(rows);
    if (marked) {
        text += "(* the values differ)\n";
    }
    return text;
}

std::string metrics_json(const std::vector<LabelledMetrics>& entries)
{
    std::vector<std::string> objects;
    for (const LabelledMetrics& entry : entries) {
        std::vector<std::pair<std::string, std::string>> metrics;
        for (const MetricInfo& info : metric_table()) {
            metrics.emplace_back(info.name, json_number(entry.metrics[info.metric]));
        }
        objects.push_back(
            json_object({{"file", json_string(entry.label)}, {"metrics", json_object(metrics)}}));
    }
    // One object a line.
    return (entries.size() == 1 ? objects.front() : json_array(objects, {"\n", ",\n", "\n"})) + "\n";
}

std::string metrics_help()
{
    std::string text = "Metrics (name [unit]: meaning):\n";
    for (const MetricInfo& info : metric_table()) {
        text += std::string("  ") + info.name + " [" + info.unit + "]: " + info.meaning + "\n";
    }
    return text;
}

}  // namespace dc::cli
