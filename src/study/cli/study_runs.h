#pragma once
// The computations of map and robust, shared with the report: each run on every core with
// the progress bar and the stop signals, handing back what was computed for the subcommand
// to write.

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "model/process_state.h"
#include "study/cli/design_arguments.h"
#include "study/cli/pictures.h"
#include "study/cli/robust_text.h"
#include "study/grid.h"
#include "study/metrics.h"
#include "study/point_study.h"

namespace dc::cli {

// The grid of --x and --y (each checked by parse_axis already; `y` "" for a line), or what
// is wrong with the two together.
std::variant<dc::study::Grid, std::string> map_grid(const std::string& x, const std::string& y);

struct MapRun {
    size_t point_count = 0;  // asked for (all, or the shard's)
    size_t done_count = 0;
    bool complete() const { return done_count == point_count; }
};
// Computes the map's points (all, or a shard's) from `base` in chunks, each handed to
// `on_point(grid index, metrics)` point by point in the shard's order before the next is
// computed: only a chunk's metrics are held, so memory stays small and a stop finds nothing
// large to build or free.
MapRun run_map(const dc::model::ProcessState& base, const dc::study::Grid& grid,
               const dc::study::Shard& shard, unsigned jobs,
               const std::function<void(size_t, const dc::study::Metrics&)>& on_point);

// A map picture of `metrics` on `grid` with nothing computed yet, its base point that of
// `base`, labelled `label`; add_map_point fills in a point, note_map_run what was done.
MapPicture empty_map_picture(const dc::study::Grid& grid, const std::vector<dc::study::Metric>& metrics,
                             const dc::model::ProcessState& base, const std::string& label);
void add_map_point(MapPicture& picture, size_t point, const dc::study::Metrics& metrics);
void note_map_run(MapPicture& picture, const MapRun& run);

// A robustness design around `base` computed at every plant (all unless stopped).
struct RobustRun {
    dc::tune::DesignOptions options;
    dc::tune::RobustDesign design;
    dc::study::PointResults results;
    bool complete() const { return results.done_count == design.points.size(); }
};
// The run, or what is wrong with the design (the message names the option).
std::variant<std::unique_ptr<RobustRun>, std::string> run_robust(
    const dc::model::ProcessState& base, const DesignArguments& arguments,
    const dc::study::MetricOptions& metric_options, unsigned jobs);

}  // namespace dc::cli
