// The robustness design's picture: how the stable width and the noise at the operating point
// spread over the plants of the design.

#include <algorithm>
#include <cmath>

#include "study/cli/picture_parts.h"
#include "study/cli/pictures.h"

namespace dc::cli {

using dc::study::Metric;
using dc::study::metric_info;

namespace {

struct Histogram {
    double first_edge = 0;  // lower edge of the first bin
    double bin_width = 1;
    std::vector<double> counts;
    double centre(size_t bin) const { return first_edge + (static_cast<double>(bin) + 0.5) * bin_width; }
};

// About sqrt(n) + 1 bins (5 to 40) over the finite values; whole-number values (widths in
// codes) get bins a whole number of codes wide.
Histogram histogram_of(const std::vector<double>& values, bool whole_numbers)
{
    std::vector<double> finite;
    for (const double v : values) {
        if (std::isfinite(v)) {
            finite.push_back(v);
        }
    }
    Histogram h;
    if (finite.empty()) {
        return h;
    }
    const auto [low_it, high_it] = std::minmax_element(finite.begin(), finite.end());
    const double low = *low_it;
    const double high = *high_it;
    const size_t target =
        std::clamp<size_t>(static_cast<size_t>(std::ceil(std::sqrt(finite.size()))) + 1, 5, 40);
    if (whole_numbers) {
        h.bin_width = std::max(1.0, std::ceil((high - low + 1) / static_cast<double>(target)));
        h.first_edge = low - 0.5;
    } else if (high > low) {
        h.bin_width = (high - low) / static_cast<double>(target);
        h.first_edge = low;
    } else {
        h.bin_width = low != 0 ? std::fabs(low) * 0.02 : 1e-6;
        h.first_edge = low - h.bin_width / 2;
    }
    const size_t bins =
        std::max<size_t>(1, static_cast<size_t>(std::ceil((high - h.first_edge) / h.bin_width)));
    h.counts.assign(bins, 0);
    for (const double v : finite) {
        const size_t bin = std::min(bins - 1, static_cast<size_t>((v - h.first_edge) / h.bin_width));
        h.counts[bin] += 1;
    }
    return h;
}

// One histogram panel in `rect`. Values that are not a number (noise where the operating
// point saturated) get a red bar one bin beyond the others.
void draw_histogram(QCustomPlot& plot, QCPAxisRect* rect, const std::vector<double>& given, Metric metric,
                    bool first_panel)
{
    const bool whole_numbers = metric_info(metric).integral;
    QCPAxis* x = rect->axis(QCPAxis::atBottom);
    QCPAxis* y = rect->axis(QCPAxis::atLeft);
    x->setLabel(metric_label(metric));
    y->setLabel(QStringLiteral("plants of the design"));

    // Noise spanning more than two decades: binned by its logarithm, the axis labelled in mm at
    // the powers of ten.
    double low = INFINITY;
    double high = -INFINITY;
    for (const double v : given) {
        if (std::isfinite(v)) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    const bool logarithmic = !whole_numbers && spans_decades(low, high);
    std::vector<double> values = given;
    if (logarithmic) {
        for (double& v : values) {
            v = std::isfinite(v) ? std::log10(v) : v;
        }
        auto ticker = QSharedPointer<QCPAxisTickerText>(new QCPAxisTickerText);
        for (int e = static_cast<int>(std::floor(std::log10(low)));
             e <= static_cast<int>(std::ceil(std::log10(high))); ++e) {
            ticker->addTick(e, QString::number(std::pow(10.0, e), 'g', 3));
        }
        x->setTicker(ticker);
        x->setLabel(metric_label(metric) + QStringLiteral(", log scale"));
    }
    const Histogram h = histogram_of(values, whole_numbers);

    auto* bars = new QCPBars(x, y);
    bars->setWidth(h.bin_width * 0.9);
    bars->setPen(QPen(series_colour(0).darker(130)));
    bars->setBrush(series_colour(0));
    bars->setName(QStringLiteral("plants per bin"));
    double highest = 0;
    for (size_t b = 0; b < h.counts.size(); ++b) {
        bars->addData(h.centre(b), h.counts[b]);
        highest = std::max(highest, h.counts[b]);
    }
    if (!first_panel) {
        bars->removeFromLegend();
    }

    const size_t undefined = static_cast<size_t>(
        std::count_if(values.begin(), values.end(), [](double v) { return !std::isfinite(v); }));
    double right = h.counts.empty() ? 1 : h.first_edge + h.bin_width * static_cast<double>(h.counts.size());
    double left = h.counts.empty() ? 0 : h.first_edge;
    const double nan_key = right + 1.5 * h.bin_width;  // apart: its place on the axis is no noise
    if (undefined > 0) {
        auto* saturated = new QCPBars(x, y);
        saturated->setWidth(h.bin_width * 0.9);
        saturated->setPen(QPen(Outside_Colour.darker(130)));
        saturated->setBrush(Outside_Colour);
        saturated->setName(QStringLiteral("saturated at the operating point (no noise)"));
        saturated->addData(nan_key, static_cast<double>(undefined));
        highest = std::max(highest, static_cast<double>(undefined));
        right = nan_key + h.bin_width;
        auto* label = new QCPItemText(&plot);
        label->setClipAxisRect(rect);
        label->position->setAxes(x, y);
        label->position->setCoords(nan_key, static_cast<double>(undefined));
        label->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        label->setText(QStringLiteral("saturated\n(no noise)"));
        label->setColor(Outside_Colour.darker(130));
    }

    // The nominal plant: a dashed line through its bin (the saturated bar when it has no value).
    const double nominal = values.front();
    const double nominal_key = std::isfinite(nominal) ? nominal : nan_key;
    const QCPItemStraightLine* line =
        vertical_line(plot, rect, nominal_key, QPen(Qt::black, 2, Qt::DashLine));
    if (first_panel) {
        // The line has no legend entry of its own: an empty graph with its pen gives it one.
        QCPGraph* entry = plot.addGraph(x, y);
        entry->setPen(line->pen());
        entry->setName(QStringLiteral("nominal plant"));
    }

    x->setRange(std::min(left, nominal_key) - h.bin_width / 2,
                std::max(right, nominal_key) + h.bin_width / 2);
    y->setRange(0, std::max(1.0, highest) * 1.15);
    // Counts are whole numbers: ticks at multiples of 1.
    auto whole = QSharedPointer<QCPAxisTickerFixed>(new QCPAxisTickerFixed);
    whole->setTickStep(1);
    whole->setScaleStrategy(QCPAxisTickerFixed::ssMultiples);
    y->setTicker(whole);
}

}  // namespace

std::unique_ptr<QCustomPlot> build_robust_picture(const RobustPicture& picture)
{
    auto owned = std::make_unique<QCustomPlot>();
    QCustomPlot& plot = *owned;
    // The two panels side by side in a grid of their own, so that the title and the legend
    // below span both.
    QCPAxisRect* left = plot.axisRect();
    plot.plotLayout()->take(left);
    plot.plotLayout()->simplify();
    auto* panels = new QCPLayoutGrid;
    plot.plotLayout()->addElement(0, 0, panels);
    auto* right = new QCPAxisRect(&plot);
    panels->addElement(0, 0, left);
    panels->addElement(0, 1, right);
    auto* group = new QCPMarginGroup(&plot);
    left->setMarginGroup(QCP::msTop | QCP::msBottom, group);
    right->setMarginGroup(QCP::msTop | QCP::msBottom, group);
    draw_histogram(plot, left, picture.widths, Metric::stable_width, true);
    draw_histogram(plot, right, picture.noises, Metric::noise_at_mark, false);

    legend_in_row(plot, left, 1);

    add_title(plot, QStringLiteral("Robustness of ") + QString::fromStdString(picture.label) +
                        QStringLiteral(": ") + QString::fromStdString(picture.design));
    return owned;
}

std::string save_robust_picture(const RobustPicture& picture, const std::string& path, QSize size)
{
    return save_plot(*build_robust_picture(picture), path, size);
}

}  // namespace dc::cli
