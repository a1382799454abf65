// The computations of map and robust, shared with the report (study_runs.h).
#include "study/cli/study_runs.h"

#include <algorithm>
#include <cmath>

#include "model/parameter_fields.h"
#include "study/batch_engine.h"
#include "study/cli/interrupt.h"
#include "study/cli/progress.h"
#include "study/tune/batch_evaluator.h"

namespace dc::cli {

using dc::tune::compute_design;
using dc::tune::RobustDesign;

using dc::study::Axis;
using dc::study::BatchEngine;
using dc::study::Chunk_Points;
using dc::study::compute_points;
using dc::study::FieldSetting;
using dc::study::Grid;
using dc::study::Max_Grid_Points;
using dc::study::Metric;
using dc::study::MetricOptions;
using dc::study::Metrics;
using dc::study::parse_axis;
using dc::study::PointResults;
using dc::study::Shard;

using dc::model::field_value;
using dc::model::ProcessState;

// The axes go in as --x, then --y, so axis 0 is x, and an empty y leaves a grid of one axis.
// std::get throws if parse_axis returned its error text, so both texts must have been checked
// before the call. The checks on the pair come after the parsing because they compare the parsed
// axes.
std::variant<Grid, std::string> map_grid(const std::string& x, const std::string& y)
{
    Grid grid;
    for (const std::string* text : {&x, &y}) {
        if (text->empty()) {  // no --y
            continue;
        }
        grid.axes.push_back(std::get<Axis>(parse_axis(*text)));
    }
    if (grid.axes.size() == 2 && grid.axes[0].field == grid.axes[1].field) {
        return "--y " + y + ": the same field as --x; map two different fields";
    }
    // Dividing the limit avoids a product that could overflow size_t. With a limit of 10 and 3 y
    // values, 10 / 3 gives 3: 3 x values pass (9 points) and 4 are refused (12 points). The y axis
    // must hold at least one value, or this divides by zero.
    if (grid.axes.size() == 2 && grid.axes[0].values.size() > Max_Grid_Points / grid.axes[1].values.size()) {
        return "--x, --y: more than " + std::to_string(Max_Grid_Points) + " points; use fewer points";
    }
    return grid;
}

MapRun run_map(const ProcessState& base, const Grid& grid, const Shard& shard, unsigned jobs,
               const std::function<void(size_t, const Metrics&)>& on_point)
{
    const std::vector<size_t> points = shard.indexes(grid.point_count());
    MapRun run;
    run.point_count = points.size();
    const std::atomic<bool>& interrupted = install_interrupt_flag();
    BatchEngine engine(jobs);
    ProgressBar progress;
    for (size_t first = 0; first < points.size() && !interrupted.load(); first += Chunk_Points) {
        const size_t count = std::min(Chunk_Points, points.size() - first);
        const PointResults part = compute_points(
            engine, base, count,
            [&](size_t j) {
                // j counts within the chunk and first + j within the shard; points[] turns that
                // into the index in the full grid, which on_point is given too.
                const std::vector<double> values = grid.point_values(points[first + j]);
                std::vector<FieldSetting> settings;
                for (size_t a = 0; a < values.size(); ++a) {
                    settings.push_back({grid.axes[a].field, values[a]});
                }
                return settings;
            },
            &interrupted,
            [&](size_t done, size_t) { progress.update(run.done_count + done, points.size()); });
        for (size_t j = 0; j < count; ++j) {
            // A point that a stop left uncomputed is not handed on, and it leaves done_count short
            // of point_count, which makes complete() false.
            if (part.done[j] != 0) {
                on_point(points[first + j], part.metrics[j]);
            }
        }
        // Added after the chunk, because the progress callback above adds the chunk's running
        // count to the total of the chunks before it.
        run.done_count += part.done_count;
    }
    return run;
}

// The picture keeps the address of grid, so grid must outlive it. values is indexed by metric,
// then by grid point, and a value stays NaN until add_map_point sets it.
MapPicture empty_map_picture(const Grid& grid, const std::vector<Metric>& metrics, const ProcessState& base,
                             const std::string& label)
{
    MapPicture picture;
    picture.grid = &grid;
    picture.metrics = metrics;
    picture.values.assign(metrics.size(), std::vector<double>(grid.point_count(), NAN));
    picture.outside.assign(grid.point_count(), 0);
    picture.computed.assign(grid.point_count(), 0);
    for (const Axis& axis : grid.axes) {
        picture.base.push_back(field_value(base, axis.field));
    }
    picture.base_label = label;
    return picture;
}

// point is an index in the full grid even for a shard's run, since the arrays span the whole grid.
void add_map_point(MapPicture& picture, size_t point, const Metrics& metrics)
{
    for (size_t k = 0; k < picture.metrics.size(); ++k) {
        picture.values[k][point] = metrics[picture.metrics[k]];
    }
    picture.outside[point] = metrics[Metric::mark_in_range] == 0 ? 1 : 0;
    picture.computed[point] = 1;
}

void note_map_run(MapPicture& picture, const MapRun& run)
{
    if (!run.complete()) {
        picture.note = "incomplete: " + std::to_string(run.done_count) + " of " +
                       std::to_string(run.point_count) + " points";
    }
}

std::variant<std::unique_ptr<RobustRun>, std::string> run_robust(const ProcessState& base,
                                                                 const DesignArguments& arguments,
                                                                 const MetricOptions& metric_options,
                                                                 unsigned jobs)
{
    auto run = std::make_unique<RobustRun>();
    run->options = design_request(arguments);
    auto made = design_around(base, run->options);
    if (auto* problem = std::get_if<std::string>(&made)) {
        // A design that cannot be made ends the run here, before the engine and the progress bar
        // are set up.
        return std::move(*problem);
    }
    run->design = std::move(std::get<RobustDesign>(made));
    const std::atomic<bool>& interrupted = install_interrupt_flag();
    BatchEngine engine(jobs);
    ProgressBar progress;
    run->results = compute_design(
        engine, base, run->design, &interrupted,
        [&progress](size_t done, size_t count) { progress.update(done, count); }, metric_options);
    return run;
}

}  // namespace dc::cli
