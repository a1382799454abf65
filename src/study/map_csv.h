#pragma once
// The CSV of a map: a few "#" lines that name the grid, the base state and (for a part of
// a map) the shard or an interruption, the header of the varied fields and every metric,
// and one row per computed point in point order. Numbers are written with std::to_chars
// (shortest text that reads back as the same double, "." always); nan and inf as such.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "study/grid.h"
#include "study/metrics.h"

namespace dc::study {

struct MapCsvHeader {
    std::vector<std::string> axis_texts;  // "P_Factor=0:200:41", x first
    std::string base;                     // the base state's 17 values, one line
    bool sharded = false;
    Shard shard;
};

// A metric value as written in the CSV.
std::string metric_text(double value);

// The column header of a study CSV (map, robust): the `leading` columns, then every metric.
std::string metrics_csv_header(const std::vector<std::string>& leading);

// The "#" lines and the column header.
std::string map_csv_head(const MapCsvHeader& header, const Grid& grid);
// "#" line that marks a file whose run was interrupted.
std::string map_csv_incomplete_line(size_t done, size_t asked);
// One data row of a study CSV: the point's field values, then the metrics.
std::string map_csv_row(const std::vector<double>& point_values, const Metrics& metrics);

// Joins the CSVs of the shards 0..N-1 of one map into the file an unsharded run writes.
// `files` holds (name, content). On failure the message names the file and the fault.
std::variant<std::string, std::string> merge_map_csvs(
    const std::vector<std::pair<std::string, std::string>>& files);

// What a map CSV holds: for merges and for pictures made from a merged file.
struct MapCsvContent {
    MapCsvHeader header;
    Grid grid;
    std::vector<std::pair<size_t, std::string>> rows;  // point index, row text with its line end
    bool incomplete = false;
};
std::variant<MapCsvContent, std::string> read_map_csv(std::string_view text);

// The metric values of the rows, for a picture; NaN for rows not present.
std::vector<double> metric_column(const MapCsvContent& content, Metric metric);

}  // namespace dc::study
