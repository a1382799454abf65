// The one look of the study's pictures (picture_style.h).
#include "study/cli/picture_style.h"

#include <algorithm>
#include <cmath>

#include "model/process_state.h"

namespace dc::cli {

using dc::model::Full_Scale;

namespace {
const QString Font_Family = QStringLiteral("Liberation Sans");
const QColor Grid_Colour{225, 225, 225};
const QColor Axis_Colour{60, 60, 60};

// Sets only fonts, colours and pens, not ranges, tickers or labels, so the scale a builder has set
// up survives the styling.
void style_axis(QCPAxis* axis)
{
    axis->setLabelFont(label_font());
    axis->setTickLabelFont(tick_font());
    axis->setLabelColor(Qt::black);
    axis->setTickLabelColor(Axis_Colour);
    axis->setBasePen(QPen(Axis_Colour, 1));
    axis->setTickPen(QPen(Axis_Colour, 1));
    axis->setSubTickPen(QPen(Axis_Colour, 1));
    axis->grid()->setPen(QPen(Grid_Colour, 1));
    axis->grid()->setSubGridPen(QPen(Grid_Colour.lighter(106), 1, Qt::DotLine));
    // Without a pen of its own, the line at zero is drawn like the other grid lines.
    axis->grid()->setZeroLinePen(Qt::NoPen);
}
}  // namespace

QColor series_colour(size_t i)
{
    static const QColor colours[] = {Okabe_Blue,   Okabe_Vermillion, Okabe_Green,    Okabe_Purple,
                                     Okabe_Orange, Okabe_Sky,        QColor(0, 0, 0)};
    // Seven colours, then round again: series 7 gets the blue of series 0.
    return colours[i % std::size(colours)];
}

QFont title_font() { return QFont(Font_Family, 12, QFont::Bold); }
QFont label_font() { return QFont(Font_Family, 10); }
QFont tick_font() { return QFont(Font_Family, 9); }

void apply_picture_style(QCustomPlot& plot)
{
    plot.setBackground(Qt::white);
    plot.setFont(label_font());
    // Every element of the layout, also those in a panel's inset and in nested grids.
    for (QCPLayoutElement* element : plot.plotLayout()->elements(true)) {
        // Empty grid cells come up as null pointers; each cast then gives null and the cell is
        // passed over.
        if (auto* rect = qobject_cast<QCPAxisRect*>(element)) {
            rect->setBackground(Qt::white);
            for (QCPAxis* axis : rect->axes()) {
                style_axis(axis);
            }
        } else if (auto* legend = qobject_cast<QCPLegend*>(element)) {
            legend->setFont(tick_font());
            legend->setBrush(Qt::white);
            legend->setBorderPen(QPen(Grid_Colour.darker(120)));
        } else if (auto* title = qobject_cast<QCPTextElement*>(element)) {
            title->setFont(title_font());
            title->setTextColor(Qt::black);
        } else if (auto* scale = qobject_cast<QCPColorScale*>(element)) {
            style_axis(scale->axis());
        }
    }
}

// Switching the scale can make QCustomPlot change a range that touches or crosses zero, so set or
// rescale the range after this call.
void make_log_axis(QCPAxis* axis, const QString& label)
{
    axis->setScaleType(QCPAxis::stLogarithmic);
    axis->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
    axis->setNumberFormat(QStringLiteral("gb"));
    axis->setNumberPrecision(3);
    axis->setLabel(label + QStringLiteral(", log scale"));
}

// The bound is strict: 1 to 100 gives false, 1 to 101 true. NaN at either end gives false.
bool spans_decades(double low, double high) { return low > 0 && std::isfinite(high) && high > 100 * low; }

int shown_steps(const std::vector<double>& settling_steps, bool whole_response)
{
    if (whole_response) {
        return Full_Scale;
    }
    // -1 stands for "none settled", since 0 is itself a possible settling step.
    double slowest = -1;
    for (const double s : settling_steps) {
        if (std::isfinite(s)) {
            slowest = std::max(slowest, s);
        }
    }
    // Settling at 180 and NaN shows 720 steps; at 10, 40 is raised to 100; at 2000, 8000 is cut to
    // 4095. Clamping comes before the cast, so a huge value cannot overflow the int.
    const double shown = slowest < 0 ? Max_Unsettled_Shown_Steps : Shown_Settling_Factor * slowest;
    return static_cast<int>(std::clamp<double>(std::ceil(shown), Min_Shown_Steps, Full_Scale));
}

}  // namespace dc::cli
