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
#include "study/cli/picture_style.h"
#include "study/metrics.h"

namespace dc::cli {

// Whether `path` ends in `extension` (".png"), whatever the case of its letters.
bool has_extension(const std::string& path, const std::string& extension);

// `image` as PNG into `bytes`; "" or what failed.
std::string encode_png(const QImage& image, QByteArray& bytes);

// The picture formats, by the file's extension.
enum class PictureFormat { Png, Pdf, Svg };
PictureFormat picture_format_of(const std::string& path);

// `plot` in the pictures' style rendered at `size` in `format`: PNG on white, PDF of
// size.width() x size.height() points, SVG with its text as text.
std::string render_plot(QCustomPlot& plot, QSize size, PictureFormat format, QByteArray& bytes);

// Renders `plot` at `size` into `path` (PNG, PDF or SVG by its extension), whole or not at all.
std::string save_plot(QCustomPlot& plot, const std::string& path, QSize size);

// "P_Factor", "D_Ext [mm]"; "stable_width [codes]".
QString axis_label(dc::model::Field field);
QString metric_label(dc::study::Metric metric);

// A bold title row above the plot's layout.
void add_title(QCustomPlot& plot, const QString& text);

// A panel in row `row` of the plot's layout, its left and right edges lined up with `above`.
QCPAxisRect* add_panel_below(QCustomPlot& plot, QCPAxisRect* above, int row);

// A line across `rect` at `x` on its bottom axis, or at `y` on its left one.
QCPItemStraightLine* vertical_line(QCustomPlot& plot, QCPAxisRect* rect, double x, const QPen& pen);
QCPItemStraightLine* horizontal_line(QCustomPlot& plot, QCPAxisRect* rect, double y, const QPen& pen);

// A strip of `brush` over the whole height of `rect` from `x0` to `x1` on its bottom axis,
// or over its whole width from `y0` to `y1` on its left one; behind the curves.
QCPItemRect* vertical_strip(QCustomPlot& plot, QCPAxisRect* rect, double x0, double x1, const QBrush& brush);
QCPItemRect* horizontal_strip(QCustomPlot& plot, QCPAxisRect* rect, double y0, double y1,
                              const QBrush& brush);

// Legend entries without data: a filled square of `colour`; a line drawn with `pen`.
void add_swatch(QCustomPlot& plot, const QColor& colour, const QString& name);
void add_line_entry(QCustomPlot& plot, const QPen& pen, const QString& name);

// The legend taken from the inset of `holder` into row `row` of the plot's layout, entries side
// by side (`columns` a line at most), in a grid of its own whose margins keep its frame
// inside the picture: below the panels, it covers no curve.
void legend_in_row(QCustomPlot& plot, QCPAxisRect* holder, int row, int columns = 4);

// The time responses of the computed states in `rect`, one colour each (series_colour) and
// named in the legend, with each D_Ext as a dashed line in its settling band (`options`), over
// the steps shown_steps gives (all of them with `whole_response`).
void draw_time_responses(QCustomPlot& plot, QCPAxisRect* rect, const std::vector<ComparedState>& states,
                         bool whole_response, const dc::study::MetricOptions& options = {});

}  // namespace dc::cli
