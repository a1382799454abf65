// The fit's picture: whether the fitted plant answers as the line did, step by step.

#include "study/cli/fit_picture.h"

#include <algorithm>
#include <cmath>

#include "study/cli/picture_parts.h"

namespace dc::cli {

namespace {

// The steps of the transient: three times the last step at which a recorded or fitted diameter
// lies outside +-1 % of D_Ext, so that the approach fills the panel.
int shown_steps(const std::vector<FitPictureRecord>& records)
{
    // Step 0 is skipped in the search for the transient, while steps becomes the last step index
    // of the longest record. The fitted diameters are read at the record's indices, so they must
    // reach at least as far.
    int last = 0;
    int steps = 0;
    for (const FitPictureRecord& r : records) {
        const int n = static_cast<int>(r.record->steps());
        steps = std::max(steps, n - 1);
        const double band = r.D_Ext * 0.01;
        for (int s = 1; s < n; ++s) {
            const double d = r.record->diameter[s];
            const double f = r.fit->diameter[s];
            // The negated comparison is deliberate: a NaN fitted diameter fails "<= band" and so
            // counts as outside, where a plain ">" would pass over it.
            if (std::fabs(d - r.D_Ext) > band || !(std::fabs(f - r.D_Ext) <= band)) {
                last = s;
            }
        }
    }
    // At least 40 steps are shown if the records have them: last = 5 gives 15, raised to 40, and
    // last = 20 gives 60. Taking min(40, steps) as the lower bound keeps it from exceeding the
    // upper one, which std::clamp requires; records ending at step 24 show 24.
    return std::clamp(3 * last, std::min(40, steps), steps);
}

// Draws the records as loose circles and the fit as a darker line of the same colour, on shared
// axes cut at the given step.
void draw_responses(QCustomPlot& plot, QCPAxisRect* rect, const FitPicture& picture, int steps)
{
    QCPAxis* x = rect->axis(QCPAxis::atBottom);
    QCPAxis* y = rect->axis(QCPAxis::atLeft);
    double low = INFINITY;
    double high = -INFINITY;
    for (size_t i = 0; i < picture.records.size(); ++i) {
        const FitPictureRecord& r = picture.records[i];
        const QColor colour = series_colour(i);
        QCPGraph* recorded = plot.addGraph(x, y);
        recorded->setLineStyle(QCPGraph::lsNone);
        recorded->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, colour, 5));
        recorded->setName(QString::fromStdString("recorded: " + r.label));
        QCPGraph* fitted = plot.addGraph(x, y);
        fitted->setPen(QPen(colour.darker(140), 1.6));
        fitted->setName(QStringLiteral("fitted plant's response"));
        QVector<double> s_values, d_values, f_values;
        for (int s = 0; s <= steps && s < static_cast<int>(r.record->steps()); ++s) {
            const double d = r.record->diameter[s];
            const double f = r.fit->diameter[s];
            s_values.push_back(s);
            d_values.push_back(d);
            // A NaN value leaves a gap in the line. For the range below, the recorded value stands
            // in for it, so a diverged fit cannot spoil the axis.
            f_values.push_back(std::isfinite(f) ? f : NAN);
            // Step 0 is drawn but has no say in the vertical range.
            if (s >= 1) {
                low = std::min({low, d, std::isfinite(f) ? f : d});
                high = std::max({high, d, std::isfinite(f) ? f : d});
            }
        }
        // The final true tells QCustomPlot that the keys are already ascending, which holds
        // because they are pushed step by step.
        recorded->setData(s_values, d_values, true);
        fitted->setData(s_values, f_values, true);
    }
    // The floor keeps the axis from collapsing when all values agree: a spread of 0.05 mm gives a
    // margin of 0.004 mm, a spread of 0 gives 0.0001 mm.
    const double margin = std::max((high - low) * 0.08, 1e-4);
    y->setRange(low - margin, high + margin);
    y->setLabel(QStringLiteral("diameter [mm]"));
    x->setRange(0, steps);
    x->setLabel(QStringLiteral("controller step (the first %1)").arg(steps));
}

// Covers the whole of each record, not just the transient. The colours follow the record index as
// in the upper panel, so the curves can be told apart without legend entries of their own.
void draw_residuals(QCustomPlot& plot, QCPAxisRect* rect, const FitPicture& picture)
{
    QCPAxis* x = rect->axis(QCPAxis::atBottom);
    QCPAxis* y = rect->axis(QCPAxis::atLeft);
    double reach = 1e-4;
    int steps = 0;
    for (size_t i = 0; i < picture.records.size(); ++i) {
        const FitPictureRecord& r = picture.records[i];
        QCPGraph* residual = plot.addGraph(x, y);
        residual->setLineStyle(QCPGraph::lsStepLeft);
        residual->setPen(QPen(series_colour(i), 1));
        residual->removeFromLegend();
        QVector<double> s_values, e_values;
        const int n = static_cast<int>(r.record->steps());
        steps = std::max(steps, n - 1);
        for (int s = 1; s < n; ++s) {
            const double e = r.record->diameter[s] - r.fit->diameter[s];
            s_values.push_back(s);
            e_values.push_back(std::isfinite(e) ? e : NAN);
            if (std::isfinite(e)) {
                // Tracks the largest finite deviation plus a tenth, so 0.02 mm gives an axis of
                // +-0.022 mm. The range is symmetrical to keep zero in the middle, and the
                // starting value keeps it open for a perfect fit.
                reach = std::max(reach, 1.1 * std::fabs(e));
            }
        }
        residual->setData(s_values, e_values, true);
    }
    QCPGraph* zero = plot.addGraph(x, y);
    zero->setData(QVector<double>{0, double(steps)}, QVector<double>{0, 0});
    zero->setPen(QPen(QColor(40, 40, 40), 1));
    zero->removeFromLegend();
    y->setRange(-reach, reach);
    y->setLabel(QStringLiteral("recorded \u2212 fitted [mm]"));
    x->setRange(0, steps);
    x->setLabel(QStringLiteral("controller step (the whole record)"));
}

}  // namespace

std::string save_fit_picture(const FitPicture& picture, const std::string& path, QSize size)
{
    QCustomPlot plot;
    QCPAxisRect* top = plot.axisRect();
    QCPAxisRect* bottom = add_panel_below(plot, top, 2);  // row 1: the legend
    // Rows have a stretch factor of 1 by default, so 0.6 makes the residuals lower than the
    // responses.
    plot.plotLayout()->setRowStretchFactor(2, 0.6);
    draw_responses(plot, top, picture, shown_steps(picture.records));
    draw_residuals(plot, bottom, picture);
    legend_in_row(plot, top, 1);
    add_title(plot, QString::fromStdString(picture.title + "\n" + picture.figures));
    return save_plot(plot, path, size);
}

}  // namespace dc::cli
