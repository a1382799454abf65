#pragma once
// The study's pictures: the window's own plot of one result, the overlay of several, the
// map of a metric over a grid, the histograms of a robustness design and a tuning's course. PNG (and PDF for
// the QCustomPlot pictures), written whole or not at all. The pictures need a QApplication (offscreen is
// enough).

#include <QSize>

#include <string>
#include <vector>

#include "model/process_state.h"
#include "study/cli/compared_state.h"
#include "study/grid.h"
#include "study/metrics.h"
#include "study/tune/tune_search.h"

// Creates the application object of the pictures once, on the offscreen platform unless
// QT_QPA_PLATFORM names another, so no display is ever needed.
void ensure_picture_application();

// "" when `path` ends in one of `extensions` (".png", ".pdf"), else what is accepted.
std::string picture_format_problem(const std::string& path, bool pdf_too);

// The window's plot picture of the computed state `ps`, every curve shown, at `size`, on a
// white background where the window shows its background tile.
std::string save_run_picture(const ProcessState& ps, const std::string& path, QSize size);

// Time responses overlaid above, the noise along the set range overlaid below.
std::string save_compare_picture(const std::vector<ComparedState>& states, const std::string& path,
                                 QSize size);

struct MapPicture {
    const Grid* grid = nullptr;
    Metric metric = Metric::stable_width;
    std::vector<double> values;  // per point; NaN where undefined or not computed
    std::vector<char> outside;   // per point: the operating point lies outside the stable range
    std::vector<double> base;    // the base state's value of each axis field
    std::string base_label;      // the settings file
    std::string note;            // e.g. "incomplete: 300 of 1681 points"
};
// A heat map with a colour bar for two fields, a line plot for one.
std::string save_map_picture(const MapPicture& picture, const std::string& path, QSize size);

struct RobustPicture {
    std::string label;           // the settings file
    std::string design;          // the design in words
    std::vector<double> widths;  // stable_width per design point, [0] the nominal plant
    std::vector<double> noises;  // noise_at_mark per design point; NaN where it saturated
};
// Histograms of the stable width and of the noise at the operating point over the design,
// the nominal plant's values marked, the points saturated at the operating point as a bar of
// their own.
std::string save_robust_picture(const RobustPicture& picture, const std::string& path, QSize size);

struct TunePicture {
    std::string label;   // the settings file
    std::string design;  // the design in words
    const TuneResult* result = nullptr;
    ComparedState start;         // computed: the start's gains at the nominal plant
    ComparedState tuned;         // computed: the tuned gains at the nominal plant
    CandidateScore start_score;  // each over the design, as reported
    CandidateScore tuned_score;
    TuneRequirements requirements;
};
// Above, the search's course: each setting's worst-case stable width in the order evaluated
// and the best so far; below, the time responses of the start and of the tuned gains over
// their transient, with D_Ext, the band as a strip and the offset tolerance as lines.
std::string save_tune_picture(const TunePicture& picture, const std::string& path, QSize size);
