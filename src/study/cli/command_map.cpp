// map: one independent computation per point of a grid over one or two fields, on every
// core; CSV and a picture of one metric or several.

#include <cstdio>

#include "model/parameter_fields.h"
#include "study/cli/command_common.h"
#include "study/cli/commands.h"
#include "study/cli/output_file.h"
#include "study/cli/interrupt.h"
#include "study/cli/metrics_text.h"
#include "study/cli/pictures.h"
#include "study/cli/study_runs.h"
#include "study/grid.h"
#include "study/map_csv.h"
#include "study/point_study.h"

namespace dc::cli {

using dc::study::Axis;
using dc::study::Grid;
using dc::study::map_csv_head;
using dc::study::map_csv_incomplete_line;
using dc::study::map_csv_row;
using dc::study::MapCsvHeader;
using dc::study::Metric;
using dc::study::Metrics;
using dc::study::parse_shard;
using dc::study::Shard;

using dc::model::ProcessState;

namespace {
const std::string Map_Command = "map";
}

// Refuses a bad grid, or --plot given with --shard, before the base state is loaded. It then
// gathers rows and picture points from one run, writes the CSV, draws the picture and picks the
// exit status last, so an interrupted map still delivers the points it has.
int map_command(const MapOptions& o)
{
    auto made = map_grid(o.x, o.y);
    if (const auto* problem = std::get_if<std::string>(&made)) {
        return usage_error(Map_Command, *problem);
    }
    const Grid& grid = std::get<Grid>(made);
    if (!o.plot.empty() && !o.shard.empty()) {
        return usage_error(Map_Command,
                           "--plot: a shard holds only part of the map; draw it with merge --plot");
    }
    // The parse results are unwrapped without a test, so the metric list, the shard and the size
    // must already be valid when this function is called. An empty shard text stands for the
    // default Shard.
    const std::vector<Metric> metrics = std::get<std::vector<Metric>>(parse_metric_list(o.metric));
    const Shard shard = o.shard.empty() ? Shard{} : std::get<Shard>(parse_shard(o.shard));
    const QSize size = *parse_size(o.size);

    std::unique_ptr<ProcessState> base = prepare_base(Map_Command, o.ini, o.sets);
    std::string rows;
    MapPicture picture = o.plot.empty() ? MapPicture{} : empty_map_picture(grid, metrics, *base, o.ini);
    // The callback appends to the shared `rows` and fills `picture` without a lock, so it relies
    // on run_map making its calls one at a time. Rows take the order of the calls, while the
    // picture gets each point by its index.
    const MapRun run = run_map(*base, grid, shard, o.jobs, [&](size_t point, const Metrics& m) {
        rows += map_csv_row(grid.point_values(point), m);
        if (!o.plot.empty()) {
            add_map_point(picture, point, m);
        }
    });
    const bool complete = run.complete();
    const size_t done_count = run.done_count;
    const size_t point_count = run.point_count;

    MapCsvHeader header;
    for (const Axis& axis : grid.axes) {
        header.axis_texts.push_back(axis.text);
    }
    header.base = settings_line(*base);
    header.sharded = !o.shard.empty();
    header.shard = shard;
    std::string csv = map_csv_head(header, grid);
    if (!complete) {
        // After the header's "#" lines, so that the column header stays the last of them.
        const size_t column_header = csv.rfind('\n', csv.size() - 2) + 1;
        csv.insert(column_header, map_csv_incomplete_line(done_count, point_count));
    }
    // The rows are not joined to the header, so that a large map's text is held once.
    const std::vector<std::string_view> parts = {csv, rows};
    if (std::string problem = write_csv_output(o.csv, parts); !problem.empty()) {
        return usage_error(Map_Command, problem);
    }

    // The CSV is already out by now, so a picture that cannot be saved does not cost the computed
    // points.
    if (!o.plot.empty()) {
        note_map_run(picture, run);
        ensure_picture_application();
        if (std::string problem = save_map_picture(picture, o.plot, size); !problem.empty()) {
            return usage_error(Map_Command, "--plot: " + problem);
        }
    }
    if (!complete) {
        std::fprintf(stderr,
                     "diameter_study map: interrupted by %s; %zu of %zu points written, marked incomplete\n",
                     interrupting_signal_name().c_str(), done_count, point_count);
        return interrupted_exit_status();
    }
    return 0;
}

}  // namespace dc::cli
