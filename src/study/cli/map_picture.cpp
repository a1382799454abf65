// The map's picture: per metric a heat map with its colour bar over two fields, or a line
// plot over one, all on the same grid.

#include <algorithm>
#include <cmath>

#include "model/parameter_fields.h"
#include "study/cli/picture_parts.h"
#include "study/cli/pictures.h"

namespace dc::cli {

using dc::study::Axis;
using dc::study::Grid;
using dc::study::Metric;
using dc::study::metric_info;

using dc::model::field_info;

namespace {

const QString No_Value_Name = QStringLiteral("no value (nan)");
const QString Not_Computed_Name = QStringLiteral("not computed");
const QString Outside_Name = QStringLiteral("operating point outside the stable range");

QCPColorGradient value_gradient()
{
    // Viridis: perceptually even, dark to light, readable with colour-vision deficiencies, and
    // without the vermillion that marks the operating point outside the range.
    QCPColorGradient gradient;
    gradient.clearColorStops();
    gradient.setColorStopAt(0.0, QColor(68, 1, 84));
    gradient.setColorStopAt(0.25, QColor(59, 82, 139));
    gradient.setColorStopAt(0.5, QColor(33, 145, 140));
    gradient.setColorStopAt(0.75, QColor(94, 201, 98));
    gradient.setColorStopAt(1.0, QColor(253, 231, 37));
    gradient.setNanHandling(QCPColorGradient::nhNanColor);
    gradient.setNanColor(Undefined_Colour);
    return gradient;
}

QCPColorGradient flat_gradient(const QColor& colour)
{
    QCPColorGradient flat;
    flat.clearColorStops();
    flat.setColorStopAt(0, colour);
    flat.setColorStopAt(1, colour);
    flat.setNanHandling(QCPColorGradient::nhTransparent);
    return flat;
}

// The noise metrics: drawn on a logarithmic axis.
bool is_noise(Metric metric)
{
    return metric == Metric::noise_at_mark || metric == Metric::max_noise_in_range;
}

// Cell of axis value `i`: ascending on screen whatever the order of the axis.
int cell_of(const Axis& axis, size_t i)
{
    const int n = static_cast<int>(axis.values.size());
    return axis.values.front() <= axis.values.back() ? static_cast<int>(i) : n - 1 - static_cast<int>(i);
}

QCPRange range_of(const Axis& axis)
{
    return QCPRange(std::min(axis.values.front(), axis.values.back()),
                    std::max(axis.values.front(), axis.values.back()));
}

bool computed_at(const MapPicture& picture, size_t i)
{
    return picture.computed.empty() || picture.computed[i] != 0;
}

// What the panels found, for the legend.
struct Marks {
    bool outside = false;
    bool undefined = false;
    bool not_computed = false;
};

// The cells of a heat map: at most one per pixel of `size` (none given: one per point), each
// showing the grid's point at its centre.
struct Cells {
    const Grid& grid;
    int x = 0;
    int y = 0;
    Cells(const Grid& g, QSize size) : grid(g)
    {
        const int nx = static_cast<int>(g.axes[0].values.size());
        const int ny = static_cast<int>(g.axes[1].values.size());
        x = size.isValid() ? std::min(nx, size.width()) : nx;
        y = size.isValid() ? std::min(ny, size.height()) : ny;
    }
    // The grid index of the point shown in cell (cx, cy).
    size_t point(int cx, int cy) const
    {
        return along(1, y, cy) * grid.axes[0].values.size() + along(0, x, cx);
    }

private:
    size_t along(int a, int cells, int cell) const
    {
        const Axis& axis = grid.axes[a];
        const int n = static_cast<int>(axis.values.size());
        const int screen =
            cells == n ? cell : static_cast<int>((2 * int64_t{cell} + 1) * n / (2 * int64_t{cells}));
        return static_cast<size_t>(cell_of(axis, static_cast<size_t>(screen)));  // its own inverse
    }
};

// A colour map over `rect` with the value `value_of(point)` in each cell.
template <typename ValueOf>
QCPColorMap* cell_map(QCPAxisRect* rect, const Cells& cells, ValueOf value_of)
{
    auto* map = new QCPColorMap(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
    map->data()->setSize(cells.x, cells.y);
    map->data()->setRange(range_of(cells.grid.axes[0]), range_of(cells.grid.axes[1]));
    for (int cy = 0; cy < cells.y; ++cy) {
        for (int cx = 0; cx < cells.x; ++cx) {
            map->data()->setCell(cx, cy, value_of(cells.point(cx, cy)));
        }
    }
    map->setInterpolate(false);
    map->removeFromLegend();
    return map;
}

// A layer of cells of one colour over `rect` where `on(i)` holds.
template <typename On>
void cell_layer(QCPAxisRect* rect, const Cells& cells, const QColor& colour, On on)
{
    QCPColorMap* layer = cell_map(rect, cells, [&](size_t i) { return on(i) ? 1.0 : NAN; });
    layer->setGradient(flat_gradient(colour));
    layer->setDataRange(QCPRange(0, 2));
}

void draw_heat_map(QCustomPlot& plot, QCPLayoutGrid* cell, QCPAxisRect* rect, const MapPicture& picture,
                   size_t m, QSize size, Marks& marks)
{
    const Grid& grid = *picture.grid;
    const Axis& x = grid.axes[0];
    const Axis& y = grid.axes[1];
    const int nx = static_cast<int>(x.values.size());
    const int ny = static_cast<int>(y.values.size());
    const Metric metric = picture.metrics[m];
    const std::vector<double>& values = picture.values[m];

    cell->addElement(0, 0, rect);
    QCPAxis* x_axis = rect->axis(QCPAxis::atBottom);
    QCPAxis* y_axis = rect->axis(QCPAxis::atLeft);
    x_axis->setLabel(axis_label(x.field));
    y_axis->setLabel(axis_label(y.field));

    const Cells cells(grid, size);
    QCPColorMap* map =
        cell_map(rect, cells, [&](size_t i) { return std::isfinite(values[i]) ? values[i] : NAN; });
    double low = INFINITY;
    double high = -INFINITY;
    for (size_t i = 0; i < values.size(); ++i) {
        const double v = values[i];
        const bool computed = computed_at(picture, i);
        const bool is_outside = computed && picture.outside[i] != 0;
        marks.outside = marks.outside || is_outside;
        marks.undefined = marks.undefined || (computed && !is_outside && !std::isfinite(v));
        marks.not_computed = marks.not_computed || !computed;
        if (std::isfinite(v) && !is_outside) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    if (!(low <= high)) {
        low = 0;
        high = 1;
    } else if (low == high) {
        low -= 0.5;
        high += 0.5;
    }
    const bool logarithmic = spans_decades(low, high);
    map->setGradient(value_gradient());
    cell_layer(rect, cells, Outside_Colour,
               [&](size_t i) { return computed_at(picture, i) && picture.outside[i] != 0; });
    cell_layer(rect, cells, Not_Computed_Colour, [&](size_t i) { return !computed_at(picture, i); });

    auto* scale = new QCPColorScale(&plot);
    cell->addElement(0, 1, scale);
    scale->setType(QCPAxis::atRight);
    scale->setGradient(value_gradient());
    map->setColorScale(scale);
    if (logarithmic) {
        scale->setDataScaleType(QCPAxis::stLogarithmic);
        make_log_axis(scale->axis(), metric_label(metric));
        scale->axis()->setLabel(metric_label(metric) + QStringLiteral(", logarithmic colour scale"));
    } else {
        scale->axis()->setLabel(metric_label(metric));
    }
    scale->setDataRange(QCPRange(low, high));
    map->setDataRange(QCPRange(low, high));
    // The colour bar as high as the map.
    auto* group = new QCPMarginGroup(&plot);
    rect->setMarginGroup(QCP::msBottom | QCP::msTop, group);
    scale->setMarginGroup(QCP::msBottom | QCP::msTop, group);

    // Half a cell beyond the outer values, so that the edge cells show whole.
    const double half_x = range_of(x).size() / (2.0 * (nx - 1));
    const double half_y = range_of(y).size() / (2.0 * (ny - 1));
    x_axis->setRange(range_of(x).lower - half_x, range_of(x).upper + half_x);
    y_axis->setRange(range_of(y).lower - half_y, range_of(y).upper + half_y);

    // The base point: where the settings file (with its --set values) lies in the grid.
    QCPGraph* base = plot.addGraph(x_axis, y_axis);
    base->setLineStyle(QCPGraph::lsNone);
    base->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssCrossCircle, QPen(Qt::black, 2), QBrush(Qt::white), 14));
    base->setName(QStringLiteral("base point (") + QString::fromStdString(picture.base_label) +
                  QStringLiteral(")"));
    base->addData(picture.base[0], picture.base[1]);
    if (m > 0) {
        base->removeFromLegend();
    }
}

void draw_line_plot(QCustomPlot& plot, QCPAxisRect* rect, const MapPicture& picture, size_t m, Marks& marks)
{
    const Axis& x = picture.grid->axes[0];
    const Metric metric = picture.metrics[m];
    const std::vector<double>& values = picture.values[m];
    QCPAxis* x_axis = rect->axis(QCPAxis::atBottom);
    QCPAxis* y_axis = rect->axis(QCPAxis::atLeft);
    x_axis->setLabel(axis_label(x.field));
    const bool logarithmic = is_noise(metric);
    if (logarithmic) {
        make_log_axis(y_axis, metric_label(metric));
    } else {
        y_axis->setLabel(metric_label(metric));
    }
    QCPGraph* line = plot.addGraph(x_axis, y_axis);
    line->setName(QString::fromLatin1(metric_info(metric).name));
    line->setPen(QPen(series_colour(m), 2));
    line->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 5));
    QCPGraph* outside = plot.addGraph(x_axis, y_axis);
    outside->setLineStyle(QCPGraph::lsNone);
    outside->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, Outside_Colour, Outside_Colour, 8));
    outside->setName(Outside_Name);
    outside->removeFromLegend();

    // A point without a value is a gap in the line and a strip over the panel's height, never
    // a value on the axis.
    const double step =
        x.values.size() > 1 ? range_of(x).size() / static_cast<double>(x.values.size() - 1) : 1;
    QColor undefined_strip = Undefined_Colour;
    undefined_strip.setAlpha(110);
    for (size_t i = 0; i < values.size(); ++i) {
        const double v = values[i];
        const bool drawable = computed_at(picture, i) && std::isfinite(v) && (!logarithmic || v > 0);
        line->addData(x.values[i], drawable ? v : NAN);  // NaN breaks the line
        if (!computed_at(picture, i)) {
            vertical_strip(plot, rect, x.values[i] - step / 2, x.values[i] + step / 2, Not_Computed_Colour);
            marks.not_computed = true;
            continue;
        }
        if (!drawable) {
            vertical_strip(plot, rect, x.values[i] - step / 2, x.values[i] + step / 2, undefined_strip);
            marks.undefined = true;
        }
        if (picture.outside[i] != 0) {
            marks.outside = true;
            if (drawable) {
                outside->addData(x.values[i], v);
            }
        }
    }
    bool found = false;
    QCPRange range = line->getValueRange(found);
    if (!found) {
        range = logarithmic ? QCPRange(1e-4, 1) : QCPRange(0, 1);
    } else if (range.size() == 0) {
        range = logarithmic ? QCPRange(range.lower / 2, range.upper * 2)
                            : QCPRange(range.lower - 0.5, range.upper + 0.5);
    }
    if (logarithmic) {
        y_axis->setRange(range.lower / 1.5, range.upper * 1.5);
    } else {
        y_axis->setRange(range.lower - range.size() * 0.05, range.upper + range.size() * 0.05);
    }
    x_axis->setRange(range_of(x));
    if (m == 0) {
        // The base point's value of the field: a dashed line; the empty graph names it.
        const QPen base_pen(Qt::black, 1.5, Qt::DashLine);
        add_line_entry(plot, base_pen,
                       QStringLiteral("base point (") + QString::fromStdString(picture.base_label) +
                           QStringLiteral(")"));
    }
    vertical_line(plot, rect, picture.base[0], QPen(Qt::black, 1.5, Qt::DashLine));
}

}  // namespace

std::unique_ptr<QCustomPlot> build_map_picture(const MapPicture& picture, QSize size)
{
    auto owned = std::make_unique<QCustomPlot>();
    QCustomPlot& plot = *owned;
    const bool two_fields = picture.grid->axes.size() == 2;
    const size_t count = picture.metrics.size();
    Marks marks;

    // The panels in a grid of their own, so that the title and the legend span them all:
    // heat maps side by side (up to three a row), line plots one above the other.
    QCPAxisRect* const first_rect = plot.axisRect();  // holds the legend until it moves below
    plot.plotLayout()->take(first_rect);
    plot.plotLayout()->simplify();
    auto* panels = new QCPLayoutGrid;
    plot.plotLayout()->addElement(0, 0, panels);
    auto* line_group = new QCPMarginGroup(&plot);
    const size_t columns = two_fields ? std::min<size_t>(count, count == 4 ? 2 : 3) : 1;
    for (size_t m = 0; m < count; ++m) {
        const int row = static_cast<int>(m / columns);
        const int column = static_cast<int>(m % columns);
        if (two_fields) {
            auto* cell = new QCPLayoutGrid;
            panels->addElement(row, column, cell);
            draw_heat_map(plot, cell, m == 0 ? first_rect : new QCPAxisRect(&plot), picture, m, size, marks);
            cell->setColumnStretchFactor(1, 0.01);
        } else {
            QCPAxisRect* rect = m == 0 ? first_rect : new QCPAxisRect(&plot);
            panels->addElement(row, 0, rect);
            rect->setMarginGroup(QCP::msLeft | QCP::msRight, line_group);
            draw_line_plot(plot, rect, picture, m, marks);
        }
    }
    if (two_fields && marks.outside) {
        add_swatch(plot, Outside_Colour, Outside_Name);
    } else if (marks.outside) {
        QCPGraph* entry =
            plot.addGraph(first_rect->axis(QCPAxis::atBottom), first_rect->axis(QCPAxis::atLeft));
        entry->setLineStyle(QCPGraph::lsNone);
        entry->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, Outside_Colour, Outside_Colour, 8));
        entry->setName(Outside_Name);
    }
    if (marks.undefined) {
        add_swatch(plot, Undefined_Colour, No_Value_Name);
    }
    if (marks.not_computed) {
        add_swatch(plot, Not_Computed_Colour, Not_Computed_Name);
    }
    legend_in_row(plot, first_rect, 1);

    const Axis& x = picture.grid->axes[0];
    QString title;
    for (const Metric metric : picture.metrics) {
        title += (title.isEmpty() ? QString() : QStringLiteral(", ")) +
                 QString::fromLatin1(metric_info(metric).name);
    }
    title += QStringLiteral(" over ") + QString::fromLatin1(field_info(x.field).name);
    if (two_fields) {
        title +=
            QStringLiteral(" \u00d7 ") + QString::fromLatin1(field_info(picture.grid->axes[1].field).name);
    }
    title += QStringLiteral("  \u2014  base: ") + QString::fromStdString(picture.base_label);
    if (!picture.note.empty()) {
        title += QStringLiteral("  (") + QString::fromStdString(picture.note) + QStringLiteral(")");
    }
    add_title(plot, title);
    return owned;
}

std::string save_map_picture(const MapPicture& picture, const std::string& path, QSize size)
{
    return save_plot(*build_map_picture(picture, size), path, size);
}

}  // namespace dc::cli
