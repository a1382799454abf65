#include "study/cli/metrics_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "study/map_csv.h"

// Seven significant digits are plenty to read; the CSV and JSON keep every digit.
std::string readable_value(double value, bool integral)
{
    if (!std::isfinite(value)) {
        return metric_text(value);
    }
    char buffer[64];
    const auto written =
        integral ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0)
                 : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
    return std::string(buffer, written.ptr);
}

namespace {

bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

std::string padded(const std::string& text, size_t width)
{
    return text + std::string(width - std::min(width, text.size()), ' ');
}

}  // namespace

std::string json_string(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buffer[8];
            const auto written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int>(c), 16);
            out += "\\u" + std::string(4 - (written.ptr - buffer), '0') + std::string(buffer, written.ptr);
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string json_number(double value) { return std::isfinite(value) ? metric_text(value) : "null"; }

std::string aligned_rows(const std::vector<std::vector<std::string>>& rows)
{
    std::vector<size_t> widths;
    for (const auto& row : rows) {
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
            different = different || !same(column.metrics[info.metric], columns.front().metrics[info.metric]);
        }
        if (marked) {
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
    std::string text = entries.size() == 1 ? "" : "[\n";
    for (size_t e = 0; e < entries.size(); ++e) {
        text += "{\"file\": " + json_string(entries[e].label) + ", \"metrics\": {";
        for (const MetricInfo& info : metric_table()) {
            const double v = entries[e].metrics[info.metric];
            text += (info.metric == Metric{} ? "" : ", ") + json_string(info.name) + ": " + json_number(v);
        }
        text += "}}";
        text += e + 1 < entries.size() ? ",\n" : "\n";
    }
    return text + (entries.size() == 1 ? "" : "]\n");
}

std::string metrics_help()
{
    std::string text = "Metrics (name [unit]: meaning):\n";
    for (const MetricInfo& info : metric_table()) {
        text += std::string("  ") + info.name + " [" + info.unit + "]: " + info.meaning + "\n";
    }
    return text;
}
