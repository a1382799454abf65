#pragma once
// The study's pictures: the engineering figure of one result (and the window's own plot of
// it), the overlay of several, the map of metrics over a grid, the histograms of a
// robustness design and a tuning's course. PNG, PDF or SVG by the file's extension (the
// window's plot PNG only), written whole or not at all. Each picture is built as a
// QCustomPlot first (build_...), which the tests read back; the pictures need a QApplication
// (offscreen is enough).

#include <QSize>

#include <memory>
#include <string>
#include <vector>

#include "model/process_state.h"
#include "study/cli/compared_state.h"
#include "study/grid.h"
#include "study/metrics.h"
#include "study/tune/tune_search.h"

// Complete only where a picture is built or read back: most users save pictures and need
// none of the plotting library's headers.
class QCustomPlot;

namespace dc::cli {

// Creates the application object of the pictures once, on the offscreen platform unless
// QT_QPA_PLATFORM names another, so no display is ever needed.
void ensure_picture_application();

// "" when `path` ends in .png, or (with `vector_too`) .pdf or .svg; else what is accepted.
std::string picture_format_problem(const std::string& path, bool vector_too);

// The window's plot picture of the computed state `ps`, every curve shown, at `size`, on a
// white background where the window shows its background tile.
std::string save_window_picture(const dc::model::ProcessState& ps, const std::string& path, QSize size);

struct RunFigure {
    const dc::model::ProcessState* state = nullptr;  // computed
    std::string label;                               // the settings file
    bool whole_response = false;                     // the time axis over all 4095 steps
};
// Three panels: the time response at the operating point with D_Ext and the settling band;
// the noise along the set range (logarithmic) with the saturated set indexes and the stable
// range shaded; the actuator code and the quantization error along the set range.
std::unique_ptr<QCustomPlot> build_run_figure(const RunFigure& figure);
std::string save_run_figure(const RunFigure& figure, const std::string& path, QSize size);

// Time responses overlaid above, the noise along the set range overlaid below.
std::unique_ptr<QCustomPlot> build_compare_picture(const std::vector<ComparedState>& states,
                                                   bool whole_response);
std::string save_compare_picture(const std::vector<ComparedState>& states, bool whole_response,
                                 const std::string& path, QSize size);

struct MapPicture {
    const dc::study::Grid* grid = nullptr;
    std::vector<dc::study::Metric> metrics;   // one panel each, on the same grid
    std::vector<std::vector<double>> values;  // per metric, per point; NaN where undefined
    std::vector<char> outside;                // per point: the operating point lies outside the stable range
    std::vector<char> computed;               // per point; empty when every point was computed
    std::vector<double> base;                 // the base state's value of each axis field
    std::string base_label;                   // the settings file
    std::string note;                         // e.g. "incomplete: 300 of 1681 points"
};
// Per metric a heat map with its colour bar (two fields) or a line plot (one field). A heat
// map finer than `size` gets at most one cell per pixel (of the whole picture), each the
// grid's point at its centre: all a picture can show, at the cost of its pixels.
std::unique_ptr<QCustomPlot> build_map_picture(const MapPicture& picture, QSize size);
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
std::unique_ptr<QCustomPlot> build_robust_picture(const RobustPicture& picture);
std::string save_robust_picture(const RobustPicture& picture, const std::string& path, QSize size);

struct TunePicture {
    std::string label;   // the settings file
    std::string design;  // the design in words
    const dc::tune::TuneResult* result = nullptr;
    ComparedState start;                   // computed: the start's gains at the nominal plant
    ComparedState tuned;                   // computed: the tuned gains at the nominal plant
    dc::tune::CandidateScore start_score;  // each over the design, as reported
    dc::tune::CandidateScore tuned_score;
    dc::tune::TuneRequirements requirements;
    bool whole_response = false;  // the time axis over all 4095 steps
};
// Above, the search's course: each setting's worst-case stable width in the order evaluated
// and the best so far; below, the time responses of the start and of the tuned gains over
// their transient, with D_Ext, the band as a strip and the offset tolerance as lines.
std::string save_tune_picture(const TunePicture& picture, const std::string& path, QSize size);

}  // namespace dc::cli
