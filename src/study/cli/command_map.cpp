// map: one independent computation per point of a grid over one or two fields, on every
// core; CSV and a picture of one metric or several.

#include <cstdio>

#include "model/parameter_fields.h"
#include "study/batch_engine.h"
#include "study/cli/command_common.h"
#include "study/cli/commands.h"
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
        return usage_error(Name, "--x, --y: more than " + std::to_string(Max_Grid_Points) +
                                     " points; use fewer points or shards");
    }
    if (!o.plot.empty() && !o.shard.empty()) {
        return usage_error(Name, "--plot: a shard holds only part of the map; draw it with merge --plot");
    }
    const std::vector<Metric> metrics = std::get<std::vector<Metric>>(parse_metric_list(o.metric));
    const Shard shard = o.shard.empty() ? Shard{} : std::get<Shard>(parse_shard(o.shard));
    const QSize size = *parse_size(o.size);

    std::unique_ptr<ProcessState> base = prepare_base(Name, o.ini, o.sets);
    const std::vector<size_t> points = shard.indexes(grid.point_count());
    const std::atomic<bool>& interrupted = install_interrupt_flag();
    PointResults results;
    {
        BatchEngine engine(o.jobs);
        ProgressBar progress;
        results = compute_points(
            engine, *base, points.size(),
            [&](size_t j) {
                const std::vector<double> values = grid.point_values(points[j]);
                std::vector<FieldSetting> settings;
                for (size_t a = 0; a < values.size(); ++a) {
                    settings.push_back({grid.axes[a].field, values[a]});
                }
                return settings;
            },
            &interrupted, [&progress](size_t done, size_t count) { progress.update(done, count); });
    }
    const bool complete = results.done_count == points.size();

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
        csv.insert(column_header, map_csv_incomplete_line(results.done_count, points.size()));
    }
    for (size_t j = 0; j < points.size(); ++j) {
        if (results.done[j] != 0) {
            csv += map_csv_row(grid.point_values(points[j]), results.metrics[j]);
        }
    }
    if (std::string problem = write_csv_output(o.csv, csv); !problem.empty()) {
        return usage_error(Name, problem);
    }

    if (!o.plot.empty()) {
        MapPicture picture;
        picture.grid = &grid;
        picture.metrics = metrics;
        picture.values.assign(metrics.size(), std::vector<double>(grid.point_count(), NAN));
        picture.outside.assign(grid.point_count(), 0);
        picture.computed.assign(grid.point_count(), 0);
        for (size_t j = 0; j < points.size(); ++j) {
            if (results.done[j] != 0) {
                for (size_t m = 0; m < metrics.size(); ++m) {
                    picture.values[m][points[j]] = results.metrics[j][metrics[m]];
                }
                picture.outside[points[j]] = results.metrics[j][Metric::mark_in_range] == 0 ? 1 : 0;
                picture.computed[points[j]] = 1;
            }
        }
        for (const Axis& axis : grid.axes) {
            picture.base.push_back(field_value(*base, axis.field));
        }
        picture.base_label = o.ini;
        if (!complete) {
            picture.note = "incomplete: " + std::to_string(results.done_count) + " of " +
                           std::to_string(points.size()) + " points";
        }
        ensure_picture_application();
        if (std::string problem = save_map_picture(picture, o.plot, size); !problem.empty()) {
            return usage_error(Name, "--plot: " + problem);
        }
    }
    if (!complete) {
        std::fprintf(stderr,
                     "diameter_study map: interrupted; %zu of %zu points written, marked incomplete\n",
                     results.done_count, points.size());
        return Exit_Interrupted;
    }
    return 0;
}
