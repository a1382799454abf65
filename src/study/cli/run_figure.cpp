// The engineering figure of one result: what the window's plot shows, with axes, units and a
// legend, for a line's documentation.

#include <cmath>

#include "study/cli/picture_parts.h"
#include "study/cli/pictures.h"

namespace dc::cli {

using dc::model::Full_Scale;
using dc::model::Mode_Q;
using dc::model::Pid_On;
using dc::model::ProcessState;

namespace {

const QString Set_Index_Label = QStringLiteral("set index [code]");

// The two bits are tested independently, which gives four texts; with both set it reads
// "Q-actuated mode, controller on".
QString mode_text(const ProcessState& ps)
{
    return QString((ps.Select_Graph & Mode_Q) != 0 ? "Q-actuated mode" : "V-actuated mode") +
           ((ps.Select_Graph & Pid_On) != 0 ? ", controller on" : ", controller off");
}

// The operating point on a set-index panel: a dotted vertical line.
const QPen Mark_Pen(Qt::black, 1.5, Qt::DotLine);

// The set indexes 1..4095 whose value of `values` passes `keep`, the others NaN (gaps).
template <typename Keep>
void set_index_curve(QCPGraph* graph, const double* values, Keep keep)
{
    // Set index k is stored at position k - 1, and element 0 of `values` is not read. `values`
    // must therefore have at least Full_Scale + 1 elements.
    QVector<double> indexes(Full_Scale), shown(Full_Scale);
    for (int k = 1; k <= Full_Scale; ++k) {
        indexes[k - 1] = k;
        shown[k - 1] = keep(values[k]) ? values[k] : NAN;
    }
    // The keys were filled in rising order, so `true` tells the graph that they are sorted and
    // spares it the sorting.
    graph->setData(indexes, shown, true);
}

void draw_noise_panel(QCustomPlot& plot, QCPAxisRect* rect, const ProcessState& ps)
{
    QCPAxis* x = rect->axis(QCPAxis::atBottom);
    QCPAxis* y = rect->axis(QCPAxis::atLeft);
    x->setLabel(Set_Index_Label);
    make_log_axis(y, QStringLiteral("noise, peak to peak [mm]"));

    QColor stable = Okabe_Sky;
    stable.setAlpha(80);
    // Half a code is added on each side so that the strip covers whole codes: 100 to 200 is drawn
    // from 99.5 to 200.5, and a range of a single code still has a visible width. Marks in reverse
    // order draw no strip.
    if (ps.End_Mark >= ps.Begin_Mark) {
        vertical_strip(plot, rect, ps.Begin_Mark - 0.5, ps.End_Mark + 0.5, stable);
    }
    add_swatch(plot, stable, QStringLiteral("stable range %1 to %2").arg(ps.Begin_Mark).arg(ps.End_Mark));
    // The saturated set indexes (noise below 0): strips over each run of them.
    QColor saturated = Outside_Colour;
    saturated.setAlpha(70);
    int runs = 0;
    // Each pass finds the start of a run, extends it and jumps to its end. Negative values at 10
    // to 14 give one strip from 9.5 to 14.5, and the search goes on at 15. The negated comparison
    // also skips NaN.
    for (int k = 1; k <= Full_Scale; ++k) {
        if (!(ps.data_Point_Control_Error[k] < 0)) {
            continue;
        }
        int last = k;
        // The bound is tested first, so that the element after Full_Scale is not read.
        while (last < Full_Scale && ps.data_Point_Control_Error[last + 1] < 0) {
            ++last;
        }
        vertical_strip(plot, rect, k - 0.5, last + 0.5, saturated);
        ++runs;
        k = last;
    }
    if (runs > 0) {
        add_swatch(plot, saturated, QStringLiteral("saturated set indexes (no noise)"));
    }

    QCPGraph* noise = plot.addGraph(x, y);
    noise->setPen(QPen(Okabe_Blue, 1.5));
    noise->setName(QStringLiteral("noise at each set index"));
    // A logarithmic axis has no place for zero or negative values, so these become gaps, as do
    // infinite ones.
    set_index_curve(noise, ps.data_Point_Control_Error, [](double v) { return v > 0 && std::isfinite(v); });
    bool found = false;
    const QCPRange range = noise->getValueRange(found);
    // The margin is a factor, which looks equal at both ends of a logarithmic axis and keeps the
    // lower end above zero: 0.001 to 0.02 becomes 0.0005 to 0.04. With no value to show, a fixed
    // range is used.
    y->setRange(found ? QCPRange(range.lower / 2, range.upper * 2) : QCPRange(1e-4, 1));
    x->setRange(0, Full_Scale);
    vertical_line(plot, rect, ps.Mark, Mark_Pen);
}

void draw_actuator_panel(QCustomPlot& plot, QCPAxisRect* rect, const ProcessState& ps)
{
    QCPAxis* x = rect->axis(QCPAxis::atBottom);
    QCPAxis* code_axis = rect->axis(QCPAxis::atLeft);
    QCPAxis* error_axis = rect->axis(QCPAxis::atRight);
    error_axis->setVisible(true);
    x->setLabel(Set_Index_Label);
    code_axis->setLabel(QStringLiteral("actuator code [code]"));
    error_axis->setLabel(QStringLiteral("quantization error [mm]"));
    const auto finite = [](double v) { return std::isfinite(v); };

    QCPGraph* code = plot.addGraph(x, code_axis);
    code->setPen(QPen(Okabe_Green, 2));
    code->setName(QStringLiteral("actuator code (left axis)"));
    set_index_curve(code, ps.data_Point_Ky_out, finite);
    QCPGraph* error = plot.addGraph(x, error_axis);
    error->setPen(QPen(Okabe_Purple, 1));
    error->setName(QStringLiteral("quantization error (right axis)"));
    set_index_curve(error, ps.data_Point_Kx_out, finite);
    // Each axis is fitted to its own curve first, as the margin below is taken from the fitted
    // range: 0 to 4000 becomes -200 to 4200. A range of size 0 would get no margin, hence the 0.5.
    code_axis->rescale();
    error_axis->rescale();
    for (QCPAxis* axis : {code_axis, error_axis}) {
        const QCPRange r = axis->range();
        const double margin = r.size() > 0 ? r.size() * 0.05 : 0.5;
        axis->setRange(r.lower - margin, r.upper + margin);
    }
    // The same range as in the noise panel, so that a set index stands at the same place in both.
    x->setRange(0, Full_Scale);
    vertical_line(plot, rect, ps.Mark, Mark_Pen);
}

}  // namespace

// Dereferences `figure.state` without a test, so it must be set. The panels are stacked from the
// top, each placed below the one before, and the caller owns the finished plot.
std::unique_ptr<QCustomPlot> build_run_figure(const RunFigure& figure)
{
    const ProcessState& ps = *figure.state;
    auto owned = std::make_unique<QCustomPlot>();
    QCustomPlot& plot = *owned;
    QCPAxisRect* response = plot.axisRect();
    QCPAxisRect* noise = add_panel_below(plot, response, 1);
    QCPAxisRect* actuator = add_panel_below(plot, noise, 2);
    // The two set-index panels share their axis: the same range, ticks under both.
    draw_time_responses(plot, response, {ComparedState{"time response at the operating point", &ps}},
                        figure.whole_response);
    draw_noise_panel(plot, noise, ps);
    draw_actuator_panel(plot, actuator, ps);
    // One entry stands for the dotted lines of both set-index panels, as vertical_line itself adds
    // none to the legend.
    add_line_entry(plot, Mark_Pen,
                   QStringLiteral("operating point Mark = %1").arg(static_cast<int>(ps.Mark)));
    legend_in_row(plot, response, 3);
    add_title(plot, QString::fromStdString(figure.label) + QStringLiteral("  \u2014  ") + mode_text(ps));
    return owned;
}

// The temporary plot lives until the end of this statement, so it outlasts the saving.
std::string save_run_figure(const RunFigure& figure, const std::string& path, QSize size)
{
    return save_plot(*build_run_figure(figure), path, size);
}

}  // namespace dc::cli
