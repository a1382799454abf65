// The computations of map and robust, shared with the report (study_runs.h).
#include "study/cli/study_runs.h"

#include <cmath>

#include "study/batch_engine.h"
#include "study/cli/interrupt.h"
#include "study/cli/progress.h"
#include "study/tune/batch_evaluator.h"
#include "study/tune/robust_summary.h"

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
    if (grid.axes.size() == 2 && grid.axes[0].values.size() > Max_Grid_Points / grid.axes[1].values.size()) {
        return "--x, --y: more than " + std::to_string(Max_Grid_Points) +
               " points; use fewer points or shards";
    }
    return grid;
}

MapRun run_map(const ProcessState& base, const Grid& grid, const Shard& shard, unsigned jobs)
{
    MapRun run;
    run.points = shard.indexes(grid.point_count());
    const std::atomic<bool>& interrupted = install_interrupt_flag();
    BatchEngine engine(jobs);
    ProgressBar progress;
    run.results = compute_points(
        engine, base, run.points.size(),
        [&](size_t j) {
            const std::vector<double> values = grid.point_values(run.points[j]);
            std::vector<FieldSetting> settings;
            for (size_t a = 0; a < values.size(); ++a) {
                settings.push_back({grid.axes[a].field, values[a]});
            }
            return settings;
        },
        &interrupted, [&progress](size_t done, size_t count) { progress.update(done, count); });
    return run;
}

MapPicture map_picture_of(const Grid& grid, const MapRun& run, const std::vector<Metric>& metrics,
                          const ProcessState& base, const std::string& label)
{
    MapPicture picture;
    picture.grid = &grid;
    picture.metrics = metrics;
    picture.values.assign(metrics.size(), std::vector<double>(grid.point_count(), NAN));
    picture.outside.assign(grid.point_count(), 0);
    picture.computed.assign(grid.point_count(), 0);
    for (size_t j = 0; j < run.points.size(); ++j) {
        if (run.results.done[j] == 0) {
            continue;
        }
        const Metrics& m = run.results.metrics[j];
        for (size_t k = 0; k < metrics.size(); ++k) {
            picture.values[k][run.points[j]] = m[metrics[k]];
        }
        picture.outside[run.points[j]] = m[Metric::mark_in_range] == 0 ? 1 : 0;
        picture.computed[run.points[j]] = 1;
    }
    for (const Axis& axis : grid.axes) {
        picture.base.push_back(field_value(base, axis.field));
    }
    picture.base_label = label;
    if (!run.complete()) {
        picture.note = "incomplete: " + std::to_string(run.results.done_count) + " of " +
                       std::to_string(run.points.size()) + " points";
    }
    return picture;
}

std::variant<std::unique_ptr<RobustRun>, std::string> run_robust(const ProcessState& base,
                                                                 const std::string& label,
                                                                 const DesignArguments& arguments,
                                                                 unsigned jobs)
{
    auto run = std::make_unique<RobustRun>();
    run->options = design_request(arguments);
    auto made = design_around(base, run->options);
    if (auto* problem = std::get_if<std::string>(&made)) {
        return std::move(*problem);
    }
    run->design = std::move(std::get<RobustDesign>(made));
    const std::atomic<bool>& interrupted = install_interrupt_flag();
    PointResults results;
    {
        BatchEngine engine(jobs);
        ProgressBar progress;
        results = compute_design(engine, base, run->design, &interrupted,
                                 [&progress](size_t done, size_t count) { progress.update(done, count); });
    }
    run->done_count = results.done_count;
    RobustReport& report = run->report;
    report.label = label;
    report.description = design_description(base, run->options, run->design);
    report.base = &base;
    report.design = &run->design;
    if (run->complete()) {
        report.metrics = std::move(results.metrics);
        report.summaries = summarize_design(report.metrics);
    }
    return run;
}

RobustPicture robust_picture_of(const RobustRun& run)
{
    RobustPicture picture;
    picture.label = run.report.label;
    picture.design = run.report.description;
    for (const Metrics& m : run.report.metrics) {
        picture.widths.push_back(m[Metric::stable_width]);
        picture.noises.push_back(m[Metric::noise_at_mark]);
    }
    return picture;
}
