// map: one independent computation per point of a grid over one or two fields, on every
// core; CSV and a picture of one metric.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/parameter_fields.h"
#include "study/batch_engine.h"
#include "study/cli/command_common.h"
#include "study/cli/commands.h"
#include "study/cli/output_file.h"
#include "study/cli/interrupt.h"
#include "study/cli/metrics_text.h"
#include "study/cli/pictures.h"
#include "study/cli/progress.h"
#include "study/grid.h"
#include "study/map_csv.h"
#include "study/point_study.h"

namespace {
const std::string Name = "map";
}

int map_command(const MapOptions& o)
{
    Grid grid;
    for (const std::string* text : {&o.x, &o.y}) {
        if (text->empty()) {  // no --y
            continue;
        }
        grid.axes.push_back(std::get<Axis>(parse_axis(*text)));
    }
    if (grid.axes.size() == 2 && grid.axes[0].field == grid.axes[1].field) {
        return usage_error(Name, "--y " + o.y + ": the same field as --x; map two different fields");
    }
    if (grid.axes.size() == 2 && grid.axes[0].values.size() > Max_Grid_Points / grid.axes[1].values.size()) {
        return usage_error(
            Name, "--x, --y: more than " + std::to_string(Max_Grid_Points) + " points; use fewer points");
    }
    if (!o.plot.empty() && !o.shard.empty()) {
        return usage_error(Name, "--plot: a shard holds only part of the map; draw it with merge --plot");
    }
    const MetricInfo* metric = find_metric(o.metric);
    const Shard shard = o.shard.empty() ? Shard{} : std::get<Shard>(parse_shard(o.shard));
    const QSize size = *parse_size(o.size);

    std::unique_ptr<ProcessState> base = prepare_base(Name, o.ini, o.sets);
    const std::vector<size_t> points = shard.indexes(grid.point_count());
    const std::atomic<bool>& interrupted = install_interrupt_flag();
    // Computed in chunks, each consumed before the next: the metrics of a chunk are all that
    // is held beside its CSV rows, so memory stays small and a stop finds nothing large to
    // build or free. The rows stay one text per chunk, written without joining them.
    std::vector<std::string> rows;
    std::vector<double> picture_values(o.plot.empty() ? 0 : grid.point_count(), NAN);
    std::vector<char> picture_outside(picture_values.size(), 0);
    size_t done_count = 0;
    {
        BatchEngine engine(o.jobs);
        ProgressBar progress;
        for (size_t first = 0; first < points.size() && !interrupted.load(); first += Chunk_Points) {
            const size_t count = std::min(Chunk_Points, points.size() - first);
            const PointResults part = compute_points(
                engine, *base, count,
                [&](size_t j) {
                    const std::vector<double> values = grid.point_values(points[first + j]);
                    std::vector<FieldSetting> settings;
                    for (size_t a = 0; a < values.size(); ++a) {
                        settings.push_back({grid.axes[a].field, values[a]});
                    }
                    return settings;
                },
                &interrupted,
                [&](size_t done, size_t) { progress.update(done_count + done, points.size()); });
            std::string& chunk_rows = rows.emplace_back();
            for (size_t j = 0; j < count; ++j) {
                if (part.done[j] == 0) {
                    continue;
                }
                const size_t point = points[first + j];
                chunk_rows += map_csv_row(grid.point_values(point), part.metrics[j]);
                if (!picture_values.empty()) {
                    picture_values[point] = part.metrics[j][metric->metric];
                    picture_outside[point] = part.metrics[j][Metric::mark_in_range] == 0 ? 1 : 0;
                }
            }
            done_count += part.done_count;
        }
    }
    const bool complete = done_count == points.size();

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
        csv.insert(column_header, map_csv_incomplete_line(done_count, points.size()));
    }
    std::vector<std::string_view> parts = {csv};
    parts.insert(parts.end(), rows.begin(), rows.end());
    if (std::string problem = write_csv_output(o.csv, parts); !problem.empty()) {
        return usage_error(Name, problem);
    }

    if (!o.plot.empty()) {
        MapPicture picture;
        picture.grid = &grid;
        picture.metric = metric->metric;
        picture.values = std::move(picture_values);
        picture.outside = std::move(picture_outside);
        for (const Axis& axis : grid.axes) {
            picture.base.push_back(field_value(*base, axis.field));
        }
        picture.base_label = o.ini;
        if (!complete) {
            picture.note = "incomplete: " + std::to_string(done_count) + " of " +
                           std::to_string(points.size()) + " points";
        }
        ensure_picture_application();
        if (std::string problem = save_map_picture(picture, o.plot, size); !problem.empty()) {
            return usage_error(Name, "--plot: " + problem);
        }
    }
    if (!complete) {
        std::fprintf(stderr,
                     "diameter_study map: interrupted by %s; %zu of %zu points written, marked incomplete\n",
                     interrupting_signal_name().c_str(), done_count, points.size());
        return interrupted_exit_status();
    }
    return 0;
}
