#pragma once
// What the study's pictures share: the file output, titles, labels, colours and the time
// responses panel. The pictures (pictures.h) are made of these parts.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include <qcustomplot.h>

#include <string>
#include <vector>

#include "model/parameter_fields.h"
#include "study/cli/compared_state.h"
#include "study/metrics.h"

inline const QColor Outside_Colour{214, 39, 40};      // operating point outside the stable range, saturated
inline const QColor Undefined_Colour{190, 190, 190};  // the metric has no value there

// Whether `path` ends in `extension` (".png"), whatever the case of its letters.
bool has_extension(const std::string& path, const std::string& extension);

// `image` as PNG into `bytes`; "" or what failed.
std::string encode_png(const QImage& image, QByteArray& bytes);

// Renders `plot` at `size` into `path` (PNG, or PDF by its extension), whole or not at all.
std::string save_plot(QCustomPlot& plot, const std::string& path, QSize size);

// "P_Factor", "D_Ext [mm]"; "stable_width [codes]".
QString axis_label(Field field);
QString metric_label(Metric metric);

// Distinct colours for the series of a picture (readable on white, also in grey print).
QColor series_colour(size_t i);

// A bold title row above the plot's layout.
void add_title(QCustomPlot& plot, const QString& text);

// A panel in row `row` of the plot's layout, its left and right edges lined up with `above`.
QCPAxisRect* add_panel_below(QCustomPlot& plot, QCPAxisRect* above, int row);

// A line across `rect` at `x` on its bottom axis.
QCPItemStraightLine* vertical_line(QCustomPlot& plot, QCPAxisRect* rect, double x, const QPen& pen);

// The legend taken from the inset of `holder` into row `row` of the plot's layout, entries side
// by side, in a grid of its own whose margins keep its frame inside the picture.
void legend_in_row(QCustomPlot& plot, QCPAxisRect* holder, int row);

// The time responses of the computed states in `rect`, one colour each (series_colour) and
// named in the legend, over the steps in which they settle.
void draw_time_responses(QCustomPlot& plot, QCPAxisRect* rect, const std::vector<ComparedState>& states);
