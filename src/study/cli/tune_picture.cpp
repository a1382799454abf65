// The tuning's picture: the course of the search, and what the tuned gains do to the time
// response against the requirements (D_Ext, the band, the offset tolerance).

#include <algorithm>
#include <cmath>

#include "study/cli/picture_parts.h"
#include "study/cli/pictures.h"

namespace dc::cli {

using dc::tune::CandidateScore;
using dc::tune::stage_name;
using dc::tune::TuneCandidate;
using dc::tune::TuneRequirements;
using dc::tune::TuneResult;

using dc::study::compute_metrics;
using dc::study::Metric;
using dc::study::MetricOptions;

using dc::model::Array_Size;
using dc::model::Full_Scale;
using dc::model::ProcessState;

namespace {

const QColor Acceptable_Colour{44, 160, 44};
// The fourth number is the alpha, 45 of 255, so what lies under the filled strip stays visible.
const QColor Band_Colour{44, 160, 44, 45};
const QColor Target_Colour{40, 40, 40};
const QColor Tolerance_Colour{148, 103, 189};

// Plots each candidate at its 1-based place in the search, with a step line for the best so far.
// There must be at least one candidate, since the first is read before the loop, and best_after
// must hold an entry for each of them.
void draw_course(QCustomPlot& plot, QCPAxisRect* rect, const TuneResult& result)
{
    QCPAxis* x = rect->axis(QCPAxis::atBottom);
    QCPAxis* y = rect->axis(QCPAxis::atLeft);
    x->setLabel(QStringLiteral("settings evaluated"));
    y->setLabel(QStringLiteral("worst-case stable_width [codes]"));

    const auto dots = [&](const QColor& colour, const QString& name) {
        QCPGraph* g = plot.addGraph(x, y);
        g->setLineStyle(QCPGraph::lsNone);
        g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, colour, colour, 4));
        g->setName(name);
        return g;
    };
    QCPGraph* acceptable = dots(Acceptable_Colour, QStringLiteral("a setting that meets every requirement"));
    QCPGraph* missing = dots(QColor(160, 160, 160), QStringLiteral("a setting that misses one"));
    // (an idle controller's width means nothing: not shown)
    QCPGraph* best = plot.addGraph(x, y);
    // lsStepLeft holds a value until the next point, so the line jumps exactly where a new best
    // was found.
    best->setLineStyle(QCPGraph::lsStepLeft);
    best->setPen(QPen(series_colour(0), 2.5));
    best->setName(QStringLiteral("best so far (by the tuning rule)"));

    const std::vector<TuneCandidate>& candidates = result.candidates;
    // low and high follow the best-so-far line alone; a setting that was tried but never led does
    // not stretch the axis.
    double low = candidates.front().score.worst_width;
    double high = low;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const CandidateScore& score = candidates[i].score;
        const double n = static_cast<double>(i + 1);
        if (score.acceptable) {
            acceptable->addData(n, score.worst_width);
        } else if (!score.idle) {
            missing->addData(n, score.worst_width);
        }
        // best_after[i] is an index into candidates: the setting that led once candidate i had
        // been scored.
        const double best_width = candidates[result.best_after[i]].score.worst_width;
        best->addData(n, best_width);
        low = std::min(low, best_width);
        high = std::max(high, best_width);
    }
    for (QCPGraph* kind : {acceptable, missing}) {
        // A kind without points would otherwise leave a legend entry for dots that are nowhere in
        // the panel.
        if (kind->dataCount() == 0) {
            kind->removeFromLegend();
        }
    }
    // The best so far fills most of the panel; settings far below it run off the bottom.
    const double span = std::max(20.0, high - low);
    // The span is at least 20 codes, so a flat line still gets a usable axis. A best rising from
    // 100 to 300 has a span of 200: the lower end, 100 - 120, is cut to 0 and the upper is 330. A
    // best fixed at 50 gives 38 to 53.
    y->setRange(std::max(0.0, low - span * 0.6), high + span * 0.15);
    // One unit of room on either side keeps the first and last dots off the panel's edges.
    x->setRange(0, static_cast<double>(candidates.size()) + 1);

    // Where each stage of the search begins.
    for (size_t i = 1; i < candidates.size(); ++i) {
        // Only a change of stage gets a line; the loop starts at 1, so the first stage, which
        // begins at the left edge, has none.
        if (candidates[i].stage == candidates[i - 1].stage) {
            continue;
        }
        // Candidate i is drawn at i + 1, so i + 0.5 lies midway between it and the one before. A
        // stage starting at index 8 has dots at 8 and 9 on either side and its line at 8.5.
        const double at = static_cast<double>(i) + 0.5;
        vertical_line(plot, rect, at, QPen(QColor(120, 120, 120), 1, Qt::DotLine));
        // The plot owns the item from its construction and deletes it.
        auto* label = new QCPItemText(&plot);
        label->setClipAxisRect(rect);
        label->position->setAxisRect(rect);
        label->position->setTypeX(QCPItemPosition::ptPlotCoords);
        // The label's x follows the data while its y is a fraction of the panel's height counted
        // from the top, so 0.98 stays near the bottom whatever the y range. The coordinates are
        // set last, once the types and axes that give them meaning are in place.
        label->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
        label->position->setAxes(x, y);
        label->position->setCoords(at, 0.98);
        label->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
        label->setPadding(QMargins(4, 0, 0, 0));
        label->setText(QString::fromLatin1(stage_name(candidates[i].stage)));
        label->setColor(QColor(90, 90, 90));
    }
}

// The steps to show: the pictures' rule (shown_steps in picture_style.h) over the settling of
// the curves drawn.
double steps_shown(const std::vector<const ProcessState*>& states, const MetricOptions& options,
                   bool whole_response)
{
    std::vector<double> settling;
    for (const ProcessState* ps : states) {
        // The options are the requirements' own metrics options, the same ones draw_responses
        // takes its band from.
        settling.push_back(compute_metrics(*ps, options)[Metric::settling_step]);
    }
    return shown_steps(settling, whole_response);
}

// A horizontal line across the steps shown, in the legend as `name` (or not, when empty).
QCPGraph* level(QCustomPlot& plot, QCPAxisRect* rect, double value, double steps, const QPen& pen,
                const QString& name)
{
    QCPGraph* g = plot.addGraph(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
    // Two points are enough for a constant level.
    g->setData(QVector<double>{0, steps}, QVector<double>{value, value});
    g->setPen(pen);
    g->setName(name);
    // addGraph enters a new graph in the plot's legend by itself, so an unnamed line has to be
    // taken out again.
    if (name.isEmpty()) {
        g->removeFromLegend();
    }
    return g;
}

// Draws the levels first and the two responses after them, so the curves lie on top. D_Ext and the
// default tolerance come from the tuned state. The legend entries are first made in the plot's own
// legend and moved to the given one at the end.
void draw_responses(QCustomPlot& plot, QCPAxisRect* rect, const TunePicture& picture, QCPLegend* legend)
{
    QCPAxis* steps_axis = rect->axis(QCPAxis::atBottom);
    QCPAxis* diameter_axis = rect->axis(QCPAxis::atLeft);
    diameter_axis->setLabel(QStringLiteral("diameter at the nominal plant [mm]"));
    const TuneRequirements& req = picture.requirements;
    const ProcessState& nominal = *picture.tuned.state;
    const double target = nominal.D_Ext;
    // Half the strip's height: 2 % of a 50 mm D_Ext puts the edges at 49 and 51 mm.
    const double band = target * (req.metrics.band_percent / 100);
    // NaN means that no tolerance was given; one code step at the operating point takes its place,
    // and the legend text below says so.
    const double tolerance = std::isnan(req.offset_tolerance)
                                 ? compute_metrics(nominal, req.metrics)[Metric::code_step_at_mark]
                                 : req.offset_tolerance;
    const double steps =
        steps_shown({picture.start.state, picture.tuned.state}, req.metrics, picture.whole_response);

    // The graphs already there belong to the course; the loop at the end starts here so that their
    // legend entries stay where they are.
    const int first = plot.graphCount();
    // The band as a strip between its two edges.
    QCPGraph* band_low = level(plot, rect, target - band, steps, Qt::NoPen, {});
    QCPGraph* band_high = level(plot, rect, target + band, steps, Qt::NoPen,
                                QStringLiteral("band \u00b1%1 % of D_Ext").arg(req.metrics.band_percent));
    band_high->setBrush(QBrush(Band_Colour));
    // The fill runs from the upper edge down to the lower one. The edges have no pen, so the strip
    // is all that shows, and its legend entry is the upper edge's.
    band_high->setChannelFillGraph(band_low);
    const QString tolerance_name =
        QStringLiteral("offset tolerance \u00b1%1 mm%2")
            .arg(tolerance, 0, 'g', 3)
            .arg(std::isnan(req.offset_tolerance) ? QStringLiteral(" (one code step)") : QString());
    level(plot, rect, target + tolerance, steps, QPen(Tolerance_Colour, 1, Qt::DashLine), tolerance_name);
    level(plot, rect, target - tolerance, steps, QPen(Tolerance_Colour, 1, Qt::DashLine), {});
    level(plot, rect, target, steps, QPen(Target_Colour, 1.2), QStringLiteral("D_Ext %1 mm").arg(target));

    // Starting from the band's edges keeps the whole strip in view even when both responses stay
    // well inside it.
    double low = target - band;
    double high = target + band;
    const ComparedState* sides[] = {&picture.start, &picture.tuned};
    for (size_t f = 0; f < 2; ++f) {
        const ProcessState& ps = *sides[f]->state;
        QCPGraph* response = plot.addGraph(steps_axis, diameter_axis);
        response->setPen(QPen(series_colour(f), 2));
        response->setName(QString::fromStdString(sides[f]->label));
        QVector<double> x, d;
        // steps may exceed the stored response, so the array's size bounds the loop as well.
        for (int i = 0; i <= static_cast<int>(steps) && i < Array_Size; ++i) {
            const double v = ps.data_Point_Kz_out[i];
            x.push_back(i);
            // QCustomPlot breaks the line at a NaN, so a value that is not finite shows as a gap.
            d.push_back(std::isfinite(v) ? v : NAN);
            // Step 0 is plotted but does not widen the range, so a first value far from D_Ext may
            // lie outside the panel.
            if (i >= 1 && std::isfinite(v)) {
                low = std::min(low, v);
                high = std::max(high, v);
            }
        }
        // The keys were added in ascending order; true tells QCustomPlot so and spares it the
        // sort.
        response->setData(x, d, true);
    }
    // With extremes of 49 and 52 mm the margin is 0.24 mm and the axis runs from 48.76 to 52.24.
    const double margin = (high - low) * 0.08;
    diameter_axis->setRange(low - margin, high + margin);
    steps_axis->setRange(0, steps);
    steps_axis->setLabel(
        QStringLiteral("controller step of the time response at the operating point (first %1 of 4095)")
            .arg(static_cast<int>(steps)));

    // This panel's entries in its own legend, only what is drawn.
    for (int i = first; i < plot.graphCount(); ++i) {
        QCPAbstractLegendItem* item = plot.legend->itemWithPlottable(plot.graph(i));
        // The levels without a name have no entry to move. removeItem deletes the entry, so a new
        // one is made for the other legend.
        if (item != nullptr) {
            plot.legend->removeItem(item);
            legend->addItem(new QCPPlottableLegendItem(legend, plot.graph(i)));
        }
    }
}

// The last steps of both responses around D_Ext, at the scale of the offset tolerance: what
// the loop holds in the end, which the transient's scale cannot show.
void draw_end(QCustomPlot& plot, QCPAxisRect* rect, const TunePicture& picture)
{
    constexpr int Last_Steps = 100;
    QCPAxis* steps_axis = rect->axis(QCPAxis::atBottom);
    QCPAxis* diameter_axis = rect->axis(QCPAxis::atLeft);
    const TuneRequirements& req = picture.requirements;
    const ProcessState& nominal = *picture.tuned.state;
    const double target = nominal.D_Ext;
    const double tolerance = std::isnan(req.offset_tolerance)
                                 ? compute_metrics(nominal, req.metrics)[Metric::code_step_at_mark]
                                 : req.offset_tolerance;
    // The range includes both ends, hence the + 1: with a Full_Scale of 4095 it runs from 3996 to
    // 4095, which is 100 steps.
    const double first = Full_Scale - Last_Steps + 1;
    const auto line = [&](double value, const QPen& pen) {
        QCPGraph* g = plot.addGraph(steps_axis, diameter_axis);
        g->setData(QVector<double>{first, double{Full_Scale}}, QVector<double>{value, value});
        g->setPen(pen);
        // These lines and the responses below use the colours explained in the legend of the panel
        // above, so they get no entries of their own.
        g->removeFromLegend();
    };
    line(target + tolerance, QPen(Tolerance_Colour, 1, Qt::DashLine));
    line(target - tolerance, QPen(Tolerance_Colour, 1, Qt::DashLine));
    line(target, QPen(Target_Colour, 1.2));
    // The axis reaches at least 1.5 tolerances, which keeps both dashed lines in view, and grows
    // with the largest deviation. A tolerance of 0.02 mm gives 0.03; a deviation of 0.04 mm raises
    // that to 0.046.
    double reach = 1.5 * tolerance;
    const ComparedState* sides[] = {&picture.start, &picture.tuned};
    for (size_t f = 0; f < 2; ++f) {
        const ProcessState& ps = *sides[f]->state;
        QCPGraph* response = plot.addGraph(steps_axis, diameter_axis);
        response->setPen(QPen(series_colour(f), 1.5));
        response->setLineStyle(QCPGraph::lsStepLeft);
        response->removeFromLegend();
        QVector<double> x, d;
        for (int i = static_cast<int>(first); i <= Full_Scale; ++i) {
            const double v = ps.data_Point_Kz_out[i];
            x.push_back(i);
            d.push_back(std::isfinite(v) ? v : NAN);
            if (std::isfinite(v)) {
                reach = std::max(reach, 1.15 * std::fabs(v - target));
            }
        }
        response->setData(x, d, true);
    }
    diameter_axis->setRange(target - reach, target + reach);
    diameter_axis->setLabel(QStringLiteral("end [mm]"));
    // Half a step of room on each side keeps the first and last values off the frame.
    steps_axis->setRange(first - 0.5, Full_Scale + 0.5);
    steps_axis->setLabel(
        QStringLiteral("the last %1 steps, at the scale of the offset tolerance").arg(Last_Steps));
}

// An infinite settling step means that the response did not settle, so the title gets a word for
// it.
QString settling_text(double steps)
{
    return std::isinf(steps) ? QStringLiteral("never") : QString::number(steps);
}

}  // namespace

// Stacks five rows: the course, its legend, the responses, their legend and the end.
// picture.result is dereferenced, so it must be set, as must both states.
std::string save_tune_picture(const TunePicture& picture, const std::string& path, QSize size)
{
    QCustomPlot plot;
    QCPAxisRect* top = plot.axisRect();
    QCPAxisRect* bottom = add_panel_below(plot, top, 2);  // row 1: the course's legend
    QCPAxisRect* end = add_panel_below(plot, bottom, 4);  // row 3: the responses' legend
    // The end panel gets 0.45 of the stretch of a row left at the default factor of 1.
    plot.plotLayout()->setRowStretchFactor(4, 0.45);

    draw_course(plot, top, *picture.result);
    // The responses' legend in a row of its own under their panel, clear of the curves.
    auto* responses_legend = new QCPLegend;
    auto* legend_row = new QCPLayoutGrid;
    // The legend belongs to the plot only once its row is in the plot's layout and it is in the
    // row. setLayer below needs that, because it looks the layer up by name in the plot.
    plot.plotLayout()->addElement(3, 0, legend_row);
    legend_row->setMargins(QMargins(8, 0, 8, 4));
    legend_row->addElement(0, 0, responses_legend);
    // The tiny stretch factor leaves the row at about the height its legend needs and gives the
    // rest to the panels.
    plot.plotLayout()->setRowStretchFactor(3, 0.001);
    // Filled along the rows, three entries to each: the five named entries of draw_responses take
    // two rows.
    responses_legend->setWrap(3);
    responses_legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    responses_legend->setLayer(QStringLiteral("legend"));
    draw_responses(plot, bottom, picture, responses_legend);
    draw_end(plot, end, picture);
    // The course's legend in a row of its own under its panel, clear of the points.
    legend_in_row(plot, top, 1);

    const CandidateScore& a = picture.start_score;
    const CandidateScore& b = picture.tuned_score;
    // arg() applies to the literal alone and not to the label joined on before it, so a % in the
    // label is left as it is. The design text is filled in last for the same reason.
    add_title(plot, QStringLiteral("Tuning ") + QString::fromStdString(picture.label) +
                        QStringLiteral(": worst-case stable_width %1 \u2192 %2 codes, settling %3 \u2192 %4 "
                                       "steps, %5\nover %6")
                            .arg(a.worst_width)
                            .arg(b.worst_width)
                            .arg(settling_text(a.worst_settling))
                            .arg(settling_text(b.worst_settling))
                            .arg(b.acceptable ? QStringLiteral("every requirement met")
                                              : QStringLiteral("NOT acceptable"))
                            .arg(QString::fromStdString(picture.design)));
    return save_plot(plot, path, size);
}

}  // namespace dc::cli
