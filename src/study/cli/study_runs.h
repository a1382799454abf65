#pragma once
// The computations of map and robust, shared with the report: each run on every core with
// the progress bar and Ctrl-C, returning what was computed for the subcommand to write.

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "model/process_state.h"
#include "study/cli/design_arguments.h"
#include "study/cli/pictures.h"
#include "study/cli/robust_text.h"
#include "study/grid.h"
#include "study/point_study.h"

// The grid of --x and --y (each checked by parse_axis already; `y` "" for a line), or what
// is wrong with the two together.
std::variant<Grid, std::string> map_grid(const std::string& x, const std::string& y);

// The map's points (all, or a shard's) computed from `base`.
struct MapRun {
    std::vector<size_t> points;  // grid indexes, in the order computed
    PointResults results;
    bool complete() const { return results.done_count == points.size(); }
};
MapRun run_map(const ProcessState& base, const Grid& grid, const Shard& shard, unsigned jobs);

// The map picture of `metrics` over what `run` computed on `grid` (points not computed so
// marked), its base point that of `base`, labelled `label`.
MapPicture map_picture_of(const Grid& grid, const MapRun& run, const std::vector<Metric>& metrics,
                          const ProcessState& base, const std::string& label);

// A robustness design around `base` computed at every plant; `report` points into the run,
// which must stay where it is (hence unique_ptr).
struct RobustRun {
    DesignOptions options;
    RobustDesign design;
    RobustReport report;
    size_t done_count = 0;
    bool complete() const { return done_count == design.points.size(); }
};
// The run, or what is wrong with the design (the message names the option).
std::variant<std::unique_ptr<RobustRun>, std::string> run_robust(const ProcessState& base,
                                                                 const std::string& label,
                                                                 const DesignArguments& arguments,
                                                                 unsigned jobs);

// The picture of a robust run: the histograms of stable_width and noise_at_mark.
RobustPicture robust_picture_of(const RobustRun& run);
