// merge: the CSVs of the shards of one map joined into the file an unsharded run writes.

#include <QFile>

#include <charconv>
#include <cstdio>

#include "study/cli/command_common.h"
#include "study/cli/commands.h"
#include "study/cli/output_file.h"
#include "study/cli/pictures.h"
#include "study/map_csv.h"

namespace dc::cli {

using dc::study::Axis;
using dc::study::MapCsvContent;
using dc::study::merge_map_csvs;
using dc::study::Metric;
using dc::study::metric_column;
using dc::study::read_map_csv;

using dc::model::Field;

namespace {
const std::string Merge_Command = "merge";

// The base state's value of `field` from the one-line settings values of a map CSV.
double base_value(const std::string& base_line, Field field)
{
    // A value's place in the line is its field's enumerator number, so that many spaces are
    // skipped. For "10 20 30" and field number 2, `start` goes 0, 3, 6 and the value read is 30.
    // The line must therefore hold the values in enumerator order, at least up to this field.
    size_t start = 0;
    for (int i = 0; i < static_cast<int>(field); ++i) {
        start = base_line.find(' ', start) + 1;
    }
    // from_chars leaves `value` alone when it finds no number, so the result is then NaN. It stops
    // at the next space and ignores the locale.
    double value = NAN;
    std::from_chars(base_line.data() + start, base_line.data() + base_line.size(), value);
    return value;
}
}  // namespace

// Reads every file whole before merging, so one unreadable file ends the command before anything
// is written. The merged CSV is written first and the picture is drawn from that same text.
int merge_command(const MergeOptions& o)
{
    const std::vector<Metric> metrics = std::get<std::vector<Metric>>(parse_metric_list(o.metric));
    const QSize size = *parse_size(o.size);
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& name : o.files) {
        QFile file(QString::fromStdString(name));
        if (!file.open(QIODevice::ReadOnly)) {
            return usage_error(Merge_Command, name + ": cannot be read");
        }
        files.emplace_back(name, file.readAll().toStdString());
    }
    auto merged = merge_map_csvs(files);
    // Alternative 1 holds the problem and alternative 0 the merged CSV.
    if (merged.index() == 1) {
        return usage_error(Merge_Command, std::get<1>(merged));
    }
    const std::string& csv = std::get<0>(merged);
    if (std::string problem = write_csv_output(o.csv, csv); !problem.empty()) {
        return usage_error(Merge_Command, problem);
    }

    if (!o.plot.empty()) {
        const MapCsvContent content = std::get<MapCsvContent>(read_map_csv(csv));
        MapPicture picture;
        // The picture only points at the grid, so `content` must live until the picture is saved.
        picture.grid = &content.grid;
        picture.metrics = metrics;
        for (const Metric metric : metrics) {
            picture.values.push_back(metric_column(content, metric));
        }
        // Turns the in-range column into its opposite: 0 becomes 1 and 1 becomes 0. A NaN is not
        // equal to 0, so it is not marked as outside.
        for (const double in_range : metric_column(content, Metric::mark_in_range)) {
            picture.outside.push_back(in_range == 0 ? 1 : 0);
        }
        for (const Axis& axis : content.grid.axes) {
            picture.base.push_back(base_value(content.header.base, axis.field));
        }
        picture.base_label = "the map's settings";
        ensure_picture_application();
        if (std::string problem = save_map_picture(picture, o.plot, size); !problem.empty()) {
            return usage_error(Merge_Command, "--plot: " + problem);
        }
    }
    return 0;
}

}  // namespace dc::cli
