/*
 * Writes a map as CSV text, reads it back, and joins the shards of one map into a whole. The
 * reader expects the comment lines in the order the writer gives them, rebuilds the grid by
 * parsing the axis texts again, and finds each row's point index from its leading cells. Rows are
 * kept as text, so a merge copies them unchanged instead of formatting numbers anew. Merging first
 * checks that the parts belong together, then that each shard is present once, then that each
 * point is, and only then returns a text.
 */
#include "study/map_csv.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "study/field_values.h"

namespace dc::study {

using dc::model::field_info;

namespace {

// Writer and reader share these texts. The reader cuts a prefix off by its length, so the trailing
// space is part of the format.
constexpr std::string_view Title_Line = "# diameter_study map";
constexpr std::string_view Grid_Prefix = "# grid: ";
constexpr std::string_view Base_Prefix = "# base: ";
constexpr std::string_view Shard_Prefix = "# shard: ";
constexpr std::string_view Incomplete_Prefix = "# incomplete: ";

// The parts are views into the given text, which must outlive them. Empty parts are kept: "a,,b"
// gives three, and an empty text gives one empty part, so a row's cell count stays meaningful.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

bool starts_with(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string metric_text(double value)
{
    // Spelled out here so that a NaN has one form whatever its sign bit; from_chars reads these
    // spellings back.
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value > 0 ? "inf" : "-inf";
    }
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, written.ptr);
}

std::string metrics_csv_header(const std::vector<std::string>& leading)
{
    std::string text;
    for (const std::string& name : leading) {
        text += (text.empty() ? "" : ",") + name;
    }
    for (const MetricInfo& info : metric_table()) {
        // Each metric brings its own comma, so the line is well formed only when there is at least
        // one leading name.
        text += std::string(",") + info.name;
    }
    return text + "\n";
}

std::string map_csv_head(const MapCsvHeader& header, const Grid& grid)
{
    std::string text(Title_Line);
    text += "\n";
    text += Grid_Prefix;
    for (size_t a = 0; a < header.axis_texts.size(); ++a) {
        // A single space separates the axes because read_map_csv splits the grid line at spaces.
        text += (a == 0 ? "" : " ") + header.axis_texts[a];
    }
    text += "\n";
    text += std::string(Base_Prefix) + header.base + "\n";
    if (header.sharded) {
        text += std::string(Shard_Prefix) + std::to_string(header.shard.k) + "/" +
                std::to_string(header.shard.n) + "\n";
    }
    std::vector<std::string> fields;
    // The column names come from the parsed grid, while the grid line above repeats the axis texts
    // as they were given.
    for (const Axis& axis : grid.axes) {
        fields.emplace_back(field_info(axis.field).name);
    }
    return text + metrics_csv_header(fields);
}

std::string map_csv_incomplete_line(size_t done, size_t asked)
{
    // read_map_csv looks for this line only directly before the column header, after the shard
    // line if there is one. It notes just that the line is there; the two numbers are for people.
    return std::string(Incomplete_Prefix) + std::to_string(done) + " of " + std::to_string(asked) +
           " points computed (interrupted)\n";
}

// The cell order must match the header's, axis values first and then the metrics in table order,
// since metric_column finds a metric by position alone.
std::string map_csv_row(const std::vector<double>& point_values, const Metrics& metrics)
{
    std::string row;
    for (size_t a = 0; a < point_values.size(); ++a) {
        row += (a == 0 ? "" : ",") + field_value_text(point_values[a]);
    }
    for (const double v : metrics.values) {
        row += "," + metric_text(v);
    }
    row += "\n";
    return row;
}

std::variant<MapCsvContent, std::string> read_map_csv(std::string_view text)
{
    MapCsvContent content;
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        // Each written line ends in a newline, so a missing one means that the last row may have
        // lost digits and still look like a number.
        if (end == std::string_view::npos) {
            return std::string("the last line has no line end (a file cut short?)");
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    size_t line = 0;
    // Four lines are the least: title, grid, base and column header. The increment inside the
    // condition moves on to the grid line once the title is compared, and the size test comes
    // first to keep both accesses in range.
    if (lines.size() < 4 || lines[line++] != Title_Line || !starts_with(lines[line], Grid_Prefix)) {
        return std::string("not a map CSV of diameter_study (its first lines name the grid)");
    }
    for (const std::string_view axis_text : split(lines[line++].substr(Grid_Prefix.size()), ' ')) {
        auto axis = parse_axis(axis_text);
        if (auto* error = std::get_if<std::string>(&axis)) {
            return "its grid line: " + *error;
        }
        // The text is kept beside the parsed axis because merging compares the texts and writes
        // them out again.
        content.header.axis_texts.emplace_back(axis_text);
        content.grid.axes.push_back(std::get<Axis>(std::move(axis)));
    }
    if (!starts_with(lines[line], Base_Prefix)) {
        return std::string("its base line is missing");
    }
    content.header.base = std::string(lines[line++].substr(Base_Prefix.size()));
    // The shard and incomplete lines are optional, but their order is fixed: a shard line after an
    // incomplete one would be taken for the column header.
    if (line < lines.size() && starts_with(lines[line], Shard_Prefix)) {
        auto shard = parse_shard(lines[line++].substr(Shard_Prefix.size()));
        if (auto* error = std::get_if<std::string>(&shard)) {
            return "its shard line: " + *error;
        }
        content.header.sharded = true;
        content.header.shard = std::get<Shard>(shard);
    }
    if (line < lines.size() && starts_with(lines[line], Incomplete_Prefix)) {
        content.incomplete = true;
        ++line;
    }
    if (line >= lines.size()) {
        return std::string("the column header is missing");
    }
    const size_t columns = content.grid.axes.size() + Metric_Count;
    ++line;  // the column header, rewritten from the grid on output
    for (; line < lines.size(); ++line) {
        const std::vector<std::string_view> cells = split(lines[line], ',');
        std::vector<double> values;
        // The cell count is settled before any cell is read, and the loop stops at the first cell
        // that is not wholly a number. Only the axis cells are checked; the metric cells pass as
        // text.
        bool readable = cells.size() == columns;
        for (size_t a = 0; readable && a < content.grid.axes.size(); ++a) {
            double v = 0;
            const auto result = std::from_chars(cells[a].data(), cells[a].data() + cells[a].size(), v);
            readable = result.ec == std::errc() && result.ptr == cells[a].data() + cells[a].size();
            values.push_back(v);
        }
        const std::optional<size_t> index = readable ? content.grid.index_of(values) : std::nullopt;
        if (!index) {
            return "line " + std::to_string(line + 1) + " is not a point of the grid";
        }
        // The newline cut off above is put back so that a merge can append the row as it is.
        // Repeated points are not detected here but in merge_map_csvs.
        content.rows.emplace_back(*index, std::string(lines[line]) + "\n");
    }
    return content;
}

std::variant<std::string, std::string> merge_map_csvs(
    const std::vector<std::pair<std::string, std::string>>& files)
{
    using Result = std::variant<std::string, std::string>;
    // Both alternatives are strings, so the result must be built and told apart by index: 0 is the
    // merged text, 1 is a message.
    auto failure = [](const std::string& message) { return Result(std::in_place_index<1>, message); };
    if (files.empty()) {
        return failure("no files to merge");
    }
    std::vector<MapCsvContent> parts;
    for (const auto& [name, text] : files) {
        auto content = read_map_csv(text);
        if (auto* error = std::get_if<std::string>(&content)) {
            return failure(name + ": " + *error);
        }
        parts.push_back(std::get<MapCsvContent>(std::move(content)));
        // This reference lasts only until the next push_back, which may move the parts; it is not
        // used beyond this pass of the loop.
        const MapCsvContent& part = parts.back();
        if (!part.header.sharded) {
            return failure(name + ": not a shard (it has no '# shard: K/N' line)");
        }
        if (part.incomplete) {
            return failure(name + ": the shard is incomplete (its run was interrupted); compute it again");
        }
        // Equal axis texts parse to equal grids, so after this check an index means the same point
        // in every part, and one shard count serves for all.
        if (part.header.axis_texts != parts.front().header.axis_texts ||
            part.header.base != parts.front().header.base ||
            part.header.shard.n != parts.front().header.shard.n) {
            return failure(name + ": its grid, base state or shard count differs from " +
                           files.front().first);
        }
    }
    const size_t n = parts.front().header.shard.n;
    // k is below n for each part, as parse_shard ensures, so it can index this table directly.
    std::vector<const MapCsvContent*> by_shard(n, nullptr);
    for (size_t p = 0; p < parts.size(); ++p) {
        const size_t k = parts[p].header.shard.k;
        if (by_shard[k] != nullptr) {
            return failure(files[p].first + ": shard " + std::to_string(k) + "/" + std::to_string(n) +
                           " is given twice");
        }
        by_shard[k] = &parts[p];
    }
    for (size_t k = 0; k < n; ++k) {
        if (by_shard[k] == nullptr) {
            return failure("shard " + std::to_string(k) + "/" + std::to_string(n) + " is missing");
        }
    }

    const Grid& grid = parts.front().grid;
    const size_t count = grid.point_count();
    // These pointers refer to row texts inside parts, which must not change until the merged text
    // is built.
    std::vector<const std::string*> rows(count, nullptr);
    for (size_t p = 0; p < parts.size(); ++p) {
        const Shard& shard = parts[p].header.shard;
        for (const auto& [index, row] : parts[p].rows) {
            // A row must belong to its own file's shard: shard 1/4 may hold points 1, 5 and 9, but
            // not 6. The second test catches a point that occurs twice in one file.
            if (!shard.covers(index) || rows[index] != nullptr) {
                return failure(files[p].first + ": holds a point that is not its shard's or is given twice");
            }
            rows[index] = &row;
        }
    }
    MapCsvHeader header = parts.front().header;
    // Clearing the flag leaves out the shard line, so the result reads as a whole map and is
    // itself refused as input to another merge.
    header.sharded = false;
    std::string merged = map_csv_head(header, grid);
    // Rows go out in index order, whatever the order of the files or of the rows within them. A
    // gap is traced to its shard by i % n: with 4 shards, point 6 is missing from shard 2/4.
    for (size_t i = 0; i < count; ++i) {
        if (rows[i] == nullptr) {
            return failure("point " + std::to_string(i) + " is missing from shard " + std::to_string(i % n) +
                           "/" + std::to_string(n));
        }
        merged += *rows[i];
    }
    return Result(std::in_place_index<0>, std::move(merged));
}

std::vector<double> metric_column(const MapCsvContent& content, Metric metric)
{
    // Points without a row, as in a shard or an interrupted map, stay NaN, so the column has one
    // entry per grid point.
    std::vector<double> column(content.grid.point_count(), std::numeric_limits<double>::quiet_NaN());
    // The axis cells come first: with two axes, the metric numbered 3 is in cell 5.
    const size_t cell = content.grid.axes.size() + static_cast<size_t>(metric);
    for (const auto& [index, row] : content.rows) {
        // Drops the newline that read_map_csv put at the end of the row. The view stays valid
        // after the split vector is gone, because it points into the row's own text.
        const std::string_view text = split(std::string_view(row).substr(0, row.size() - 1), ',')[cell];
        double v = std::numeric_limits<double>::quiet_NaN();
        // The result is not tested: a cell that cannot be read leaves v at NaN, the same as a
        // missing point.
        std::from_chars(text.data(), text.data() + text.size(), v);
        column[index] = v;
    }
    return column;
}

}  // namespace dc::study
