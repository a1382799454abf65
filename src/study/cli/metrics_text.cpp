#include "study/cli/metrics_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "study/map_csv.h"

namespace {

// Seven significant digits are plenty to read; the CSV and JSON keep every digit.
std::string readable(double value, bool integral)
{
    if (!std::isfinite(value)) {
        return metric_text(value);
    }
    char buffer[64];
    const auto written = integral ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0)
                                  : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
    return std::string(buffer, written.ptr);
}

bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

std::string padded(const std::string& text, size_t width) { return text + std::string(width - std::min(width, text.size()), ' '); }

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

}  // namespace

std::string metrics_table(const std::vector<LabelledMetrics>& columns)
{
    const bool marked = columns.size() > 1;
    std::vector<std::vector<std::string>> cells;  // [row][column]: name, values..., unit
    cells.push_back({"metric"});
    for (const LabelledMetrics& column : columns) {
        cells.back().push_back(column.label);
    }
    cells.back().push_back("unit");
    std::vector<bool> differs{false};
    for (const MetricInfo& info : metric_table()) {
        std::vector<std::string> row{info.name};
        bool different = false;
        for (const LabelledMetrics& column : columns) {
            row.push_back(readable(column.metrics[info.metric], info.integral));
            different = different || !same(column.metrics[info.metric], columns.front().metrics[info.metric]);
        }
        row.push_back(info.unit);
        cells.push_back(row);
        differs.push_back(different);
    }
    std::vector<size_t> widths(cells.front().size(), 0);
    for (const auto& row : cells) {
        for (size_t c = 0; c < row.size(); ++c) {
            widths[c] = std::max(widths[c], row[c].size());
        }
    }
    std::string text;
    for (size_t r = 0; r < cells.size(); ++r) {
        std::string line = marked ? (differs[r] ? "* " : "  ") : "";
        for (size_t c = 0; c < cells[r].size(); ++c) {
            const bool last = c + 1 == cells[r].size();
            line += last ? cells[r][c] : padded(cells[r][c], widths[c] + 2);
        }
        while (!line.empty() && line.back() == ' ') {
            line.pop_back();
        }
        text += line + "\n";
    }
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
            text += (info.metric == Metric{} ? "" : ", ") + json_string(info.name) + ": " +
                    (std::isfinite(v) ? metric_text(v) : "null");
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
