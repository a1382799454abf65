// map: one independent computation per point of a grid over one or two fields, on every
// core; CSV and a picture of one metric.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/parameter_fields.h"
#include "study/batch_engine.h"
#include "study/cli/command_common.h"
#include "study/cli/commands.h"
#include "study/cli/interrupt.h"
#include "study/cli/metrics_text.h"
#include "study/cli/output_file.h"
#include "study/cli/pictures.h"
#include "study/cli/progress.h"
#include "study/grid.h"
#include "study/map_csv.h"
#include "study/point_study.h"

namespace {
const std::string Name = "map";
}

CLI::App* add_map_command(CLI::App& app, MapOptions& o)
{
    CLI::App* map = app.add_subcommand("map",
                                       "A grid over one or two fields, one independent computation per point "
                                       "on every core: CSV of every metric and a picture of one");
    map->add_option("--ini", o.ini, "Settings file of the base state (default sys.ini; never written)");
    map->add_option("--set", o.sets,
                    "FIELD=VALUE applied to the base state; repeatable\n  e.g. --set D_Factor=5")
        ->allow_extra_args(false);
    map->add_option("--x", o.x,
                    "First field and its values FIELD=start:stop:count, both ends included\n"
                    "  e.g. --x P_Factor=0:200:41")
        ->required();
    map->add_option("--y", o.y,
                    "Second field, the same form; without it the map is a line\n"
                    "  e.g. --y I_Factor=0:1000:41");
    map->add_option("--csv", o.csv,
                    "Write the CSV here (default: standard output): one row per point, the fields, "
                    "then every metric\n  e.g. --csv map.csv");
    map->add_option("--plot", o.plot,
                    "Save a heat map (two fields) or a line plot (one field) of --metric, "
                    "PNG or PDF\n  e.g. --plot map.png");
    map->add_option("--metric", o.metric,
                    "Metric of the picture (default stable_width)\n"
                    "  e.g. --metric noise_at_mark");
    map->add_option("--size", o.size, "Picture size WxH in pixels (default 1000x800)");
    map->add_option("--shard", o.shard,
                    "Compute only every N-th point starting at K (0 <= K < N), for spreading "
                    "one map over machines; join the CSVs with merge\n  e.g. --shard 0/4");
    map->add_option("--jobs", o.jobs, "Worker threads (default: every processor)\n  e.g. --jobs 4");
    return map;
}

int map_command(const MapOptions& o)
{
    Grid grid;
    for (const auto& [option, text] : {std::pair{"--x", &o.x}, {"--y", &o.y}}) {
        if (text->empty()) {
            continue;
        }
        auto axis = parse_axis(*text);
        if (const auto* problem = std::get_if<std::string>(&axis)) {
            return usage_error(Name, std::string(option) + " " + *problem);
        }
        grid.axes.push_back(std::get<Axis>(std::move(axis)));
    }
    if (grid.axes.size() == 2 && grid.axes[0].field == grid.axes[1].field) {
        return usage_error(Name, "--y " + o.y + ": the same field as --x; map two different fields");
    }
    if (grid.axes.size() == 2 && grid.axes[0].values.size() > Max_Grid_Points / grid.axes[1].values.size()) {
        return usage_error(Name, "--x, --y: more than " + std::to_string(Max_Grid_Points) +
                                     " points; use fewer points or shards");
    }
    const MetricInfo* metric = find_metric(o.metric);
    if (metric == nullptr) {
        return usage_error(Name, "--metric " + o.metric + ": unknown metric; see diameter_study map --help");
    }
    Shard shard;
    if (!o.shard.empty()) {
        auto parsed = parse_shard(o.shard);
        if (const auto* problem = std::get_if<std::string>(&parsed)) {
            return usage_error(Name, "--shard " + *problem);
        }
        shard = std::get<Shard>(parsed);
    }
    if (std::string problem = check_set_syntax(o.sets); !problem.empty()) {
        return usage_error(Name, problem);
    }
    if (std::string problem = size_option_problem(o.size); !problem.empty()) {
        return usage_error(Name, problem);
    }
    const QSize size = *parse_size(o.size);
    if (std::string problem = output_option_problem("--csv", o.csv); !problem.empty()) {
        return usage_error(Name, problem);
    }
    if (!o.plot.empty()) {
        if (!o.shard.empty()) {
            return usage_error(Name, "--plot: a shard holds only part of the map; draw it with merge --plot");
        }
        if (std::string problem = picture_option_problem(o.plot, true); !problem.empty()) {
            return usage_error(Name, problem);
        }
    }

    std::unique_ptr<ProcessState> base = prepare_base(Name, o.ini, o.sets);
    const std::vector<size_t> points = shard.indexes(grid.point_count());
    const std::atomic<bool>& interrupted = install_interrupt_flag();
    // Computed in chunks, each consumed before the next: the metrics of a chunk are all that
    // is held, so memory stays small and a stop finds nothing large to build or free.
    constexpr size_t Chunk_Points = 65536;
    std::string rows;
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
            for (size_t j = 0; j < count; ++j) {
                if (part.done[j] == 0) {
                    continue;
                }
                const size_t point = points[first + j];
                rows += map_csv_row(grid.point_values(point), part.metrics[j]);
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
    csv += rows;
    if (std::string problem = write_csv_output(o.csv, csv); !problem.empty()) {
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
