// The tuning's picture: the course of the search, and what the tuned gains do to the time
// response.

#include <algorithm>
#include <cmath>

#include "study/cli/picture_parts.h"
#include "study/cli/pictures.h"

namespace {

const char* stage_name(TuneStage stage)
{
    switch (stage) {
    case TuneStage::Start:
        return "start";
    case TuneStage::Scan:
        return "scan";
    case TuneStage::Global:
        return "DIRECT-L";
    case TuneStage::Local:
        return "Sbplx";
    }
    return "";
}

void draw_course(QCustomPlot& plot, QCPAxisRect* rect, const TuneResult& result)
{
    QCPAxis* x = rect->axis(QCPAxis::atBottom);
    QCPAxis* y = rect->axis(QCPAxis::atLeft);
    x->setLabel(QStringLiteral("settings evaluated"));
    y->setLabel(QStringLiteral("worst-case stable_width [codes]"));

    QCPGraph* inside = plot.addGraph(x, y);
    inside->setLineStyle(QCPGraph::lsNone);
    inside->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssDisc, QColor(150, 150, 150), QColor(150, 150, 150), 4));
    inside->setName(QStringLiteral("a setting, operating point inside the stable range at every plant"));
    // (an idle controller's width means nothing: not shown)
    QCPGraph* outside = plot.addGraph(x, y);
    outside->setLineStyle(QCPGraph::lsNone);
    outside->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, Outside_Colour, Outside_Colour, 4));
    outside->setName(QStringLiteral("a setting, operating point outside the range at some plant"));
    QCPGraph* best = plot.addGraph(x, y);
    best->setLineStyle(QCPGraph::lsStepLeft);
    best->setPen(QPen(series_colour(0), 2.5));
    best->setName(QStringLiteral("best so far (by the tuning rule)"));

    const std::vector<TuneCandidate>& candidates = result.candidates;
    double low = candidates.front().score.worst_width;
    double high = low;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const CandidateScore& score = candidates[i].score;
        const double n = static_cast<double>(i + 1);
        const int tier = candidate_tier(score);
        if (tier == 0) {
            inside->addData(n, score.worst_width);
        } else if (tier < 3) {
            outside->addData(n, score.worst_width);
        }
        const double best_width = candidates[result.best_after[i]].score.worst_width;
        best->addData(n, best_width);
        low = std::min(low, best_width);
        high = std::max(high, best_width);
    }
    for (QCPGraph* kind : {inside, outside}) {
        if (kind->dataCount() == 0) {
            kind->removeFromLegend();
        }
    }
    // The best so far fills most of the panel; settings far below it run off the bottom.
    const double span = std::max(20.0, high - low);
    y->setRange(std::max(0.0, low - span * 0.6), high + span * 0.15);
    x->setRange(0, static_cast<double>(candidates.size()) + 1);

    // Where each stage of the search begins.
    for (size_t i = 1; i < candidates.size(); ++i) {
        if (candidates[i].stage == candidates[i - 1].stage) {
            continue;
        }
        const double at = static_cast<double>(i) + 0.5;
        vertical_line(plot, rect, at, QPen(QColor(120, 120, 120), 1, Qt::DotLine));
        auto* label = new QCPItemText(&plot);
        label->setClipAxisRect(rect);
        label->position->setAxisRect(rect);
        label->position->setTypeX(QCPItemPosition::ptPlotCoords);
        label->position->setTypeY(QCPItemPosition::ptAxisRectRatio);
        label->position->setAxes(x, y);
        label->position->setCoords(at, 0.98);
        label->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
        label->setPadding(QMargins(4, 0, 0, 0));
        label->setText(QString::fromLatin1(stage_name(candidates[i].stage)));
        label->setColor(QColor(90, 90, 90));
    }
}

}  // namespace

std::string save_tune_picture(const TunePicture& picture, const std::string& path, QSize size)
{
    QCustomPlot plot;
    QCPAxisRect* top = plot.axisRect();
    QCPAxisRect* bottom = add_panel_below(plot, top, 2);  // row 1: the course's legend

    draw_course(plot, top, *picture.result);
    // The responses' legend in their own panel, the course's in its own.
    draw_time_responses(plot, bottom, {picture.start, picture.tuned});
    auto* responses_legend = new QCPLegend;
    bottom->insetLayout()->addElement(responses_legend, Qt::AlignVCenter | Qt::AlignRight);
    responses_legend->setLayer(QStringLiteral("legend"));
    for (int i = plot.graphCount() - 2; i < plot.graphCount(); ++i) {
        plot.legend->removeItem(plot.legend->itemWithPlottable(plot.graph(i)));
        responses_legend->addItem(new QCPPlottableLegendItem(responses_legend, plot.graph(i)));
    }
    // The course's legend in a row of its own under its panel, clear of the points.
    legend_in_row(plot, top, 1);

    add_title(plot, QStringLiteral("Tuning ") + QString::fromStdString(picture.label) +
                        QStringLiteral(": worst-case stable_width %1 \u2192 %2 codes\nover %3")
                            .arg(picture.start_width)
                            .arg(picture.tuned_width)
                            .arg(QString::fromStdString(picture.design)));
    return save_plot(plot, path, size);
}
