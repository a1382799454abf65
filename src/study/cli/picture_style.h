#pragma once
// The one look of the study's pictures: white background, one font family in three sizes,
// the Okabe-Ito colours (told apart with every common colour-vision deficiency), noise on a
// logarithmic axis, and the time axis that shows the transient.

#include <QColor>
#include <QFont>
#include <QString>

#include <qcustomplot.h>

#include <vector>

namespace dc::cli {

// The Okabe-Ito palette.
inline const QColor Okabe_Blue{0, 114, 178};
inline const QColor Okabe_Vermillion{213, 94, 0};
inline const QColor Okabe_Green{0, 158, 115};
inline const QColor Okabe_Purple{204, 121, 167};
inline const QColor Okabe_Orange{230, 159, 0};
inline const QColor Okabe_Sky{86, 180, 233};
inline const QColor Okabe_Yellow{240, 228, 66};

inline const QColor Outside_Colour = Okabe_Vermillion;  // operating point outside the stable range, saturated
inline const QColor Undefined_Colour{110, 110, 110};    // computed, but the metric has no value there
inline const QColor Not_Computed_Colour{228, 228, 228};  // not computed (the study was stopped)

// The colour of series `i` of a picture: Okabe-Ito without its yellow, which white paper hides.
QColor series_colour(size_t i);

// The fonts: titles, axis labels, tick labels and legends.
QFont title_font();
QFont label_font();
QFont tick_font();

// Gives every axis, legend and text of `plot` the pictures' look; save_plot applies it to
// every picture before it is drawn.
void apply_picture_style(QCustomPlot& plot);

// `axis` logarithmic with ticks at the powers of ten, and its label saying so.
void make_log_axis(QCPAxis* axis, const QString& label);

// Whether finite values from `low` to `high` span more than two decades (all positive).
bool spans_decades(double low, double high);

// The steps a time axis shows: up to Shown_Settling_Factor times the slowest settling step
// of the curves drawn (those that never settle do not count), never fewer than
// Min_Shown_Steps, Max_Unsettled_Shown_Steps when none settles, and the whole response
// (4095 steps) on request.
inline constexpr double Shown_Settling_Factor = 4;
inline constexpr int Min_Shown_Steps = 100;
inline constexpr int Max_Unsettled_Shown_Steps = 1000;
int shown_steps(const std::vector<double>& settling_steps, bool whole_response);

}  // namespace dc::cli
