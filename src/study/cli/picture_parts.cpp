// What the study's pictures share (picture_parts.h).
#include "study/cli/picture_parts.h"

#include <QBuffer>
#include <QImage>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "study/cli/output_file.h"

namespace dc::cli {

using dc::study::compute_metrics;
using dc::study::Metric;
using dc::study::metric_info;
using dc::study::MetricInfo;
using dc::study::MetricOptions;

using dc::model::Array_Size;
using dc::model::Field;
using dc::model::field_info;
using dc::model::FieldInfo;
using dc::model::Full_Scale;
using dc::model::ProcessState;

// Compares from the end backwards. Only the path's letters are lowered, so `extension` must be
// given in lower case: "A.PDF" matches ".pdf".
bool has_extension(const std::string& path, const std::string& extension)
{
    // The comparison below reads as many characters of the path as the extension has, so a shorter
    // path must leave here.
    if (path.size() < extension.size()) {
        return false;
    }
    // The cast is needed because std::tolower is undefined for negative char values, which bytes
    // of a UTF-8 name can be.
    return std::equal(extension.rbegin(), extension.rend(), path.rbegin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

std::string encode_png(const QImage& image, QByteArray& bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "PNG") ? "" : "the PNG could not be encoded";
}

// PNG is the fallback for every other ending, and also for "-", which has none.
PictureFormat picture_format_of(const std::string& path)
{
    if (has_extension(path, ".pdf")) {
        return PictureFormat::Pdf;
    }
    return has_extension(path, ".svg") ? PictureFormat::Svg : PictureFormat::Png;
}

// Draws the plot at `size` through the same toPainter call for each format; only the paint device
// differs. The result is left in `bytes`, and the return is "" or the problem.
std::string render_plot(QCustomPlot& plot, QSize size, PictureFormat format, QByteArray& bytes)
{
    plot.resize(size);
    apply_picture_style(plot);
    // The buffer writes from the front over what the array holds, so longer old contents would
    // leave a tail behind.
    bytes.clear();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    switch (format) {
    case PictureFormat::Pdf: {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);  // one unit a point: the picture is size.width() x size.height() pt
        writer.setPageSize(QPageSize(QSizeF(size), QPageSize::Point));
        // With margins the paintable area would be smaller than the width and height handed to
        // toPainter.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setCreator(QStringLiteral("diameter_study"));
        // Declared after the writer and the buffer, so it is destroyed before them, and the
        // document is finished while both still exist.
        QCPPainter painter(&writer);
        plot.toPainter(&painter, size.width(), size.height());
        return {};
    }
    case PictureFormat::Svg: {
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(size);
        // The view box equals the size, so one drawing unit is one unit of the picture's nominal
        // width and height.
        generator.setViewBox(QRect(QPoint(0, 0), size));
        generator.setResolution(96);
        generator.setTitle(QStringLiteral("diameter_study"));
        QCPPainter painter(&generator);
        plot.toPainter(&painter, size.width(), size.height());
        return {};
    }
    case PictureFormat::Png:
        break;
    }
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage has undefined pixels until it is filled.
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is encoded.
        QCPPainter painter(&image);
        plot.toPainter(&painter, size.width(), size.height());
    }
    // encode_png opens a buffer of its own on the same array, so this one is closed first.
    buffer.close();
    return encode_png(image, bytes);
}

// Renders wholly in memory before the target is touched, so a failed rendering leaves an existing
// file as it was.
std::string save_plot(QCustomPlot& plot, const std::string& path, QSize size)
{
    QByteArray bytes;
    if (std::string problem = render_plot(plot, size, picture_format_of(path), bytes); !problem.empty()) {
        return problem;
    }
    return write_output_file(path, bytes);
}

QString axis_label(Field field)
{
    const FieldInfo& info = field_info(field);
    const QString name = QString::fromLatin1(info.name);
    // A field without a unit gets its bare name instead of empty brackets.
    return *info.unit == '\0'
               ? name
               : name + QStringLiteral(" [") + QString::fromUtf8(info.unit) + QStringLiteral("]");
}

QString metric_label(Metric metric)
{
    const MetricInfo& info = metric_info(metric);
    return QString::fromLatin1(info.name) + QStringLiteral(" [") + QString::fromUtf8(info.unit) +
           QStringLiteral("]");
}

void add_title(QCustomPlot& plot, const QString& text)
{
    // Existing rows move down by one, so a row number passed to add_panel_below or legend_in_row
    // after this call must count the title.
    plot.plotLayout()->insertRow(0);
    auto* title = new QCPTextElement(&plot, text, title_font());
    plot.plotLayout()->addElement(0, 0, title);
}

// Ties the left and right margins of both panels together, so their plot areas line up even when
// the tick labels differ in width. The cell at `row` must be free.
QCPAxisRect* add_panel_below(QCustomPlot& plot, QCPAxisRect* above, int row)
{
    auto* below = new QCPAxisRect(&plot);
    plot.plotLayout()->addElement(row, 0, below);
    QCPMarginGroup* group = above->marginGroup(QCP::msLeft);  // one group for the whole column
    // The first panel added creates the group; a third one below the second finds it there and
    // joins it.
    if (group == nullptr) {
        group = new QCPMarginGroup(&plot);
        above->setMarginGroup(QCP::msLeft | QCP::msRight, group);
    }
    below->setMarginGroup(QCP::msLeft | QCP::msRight, group);
    return below;
}

// The line runs without end through its two points, so the heights 0 and 1 merely give its
// direction, and the clipping to `rect` bounds it. The plot owns the item.
QCPItemStraightLine* vertical_line(QCustomPlot& plot, QCPAxisRect* rect, double x, const QPen& pen)
{
    auto* line = new QCPItemStraightLine(&plot);
    line->setClipAxisRect(rect);
    for (QCPItemPosition* point : {line->point1, line->point2}) {
        point->setAxes(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
    }
    line->point1->setCoords(x, 0);
    line->point2->setCoords(x, 1);
    line->setPen(pen);
    return line;
}

// The counterpart of vertical_line: x = 0 and x = 1 set the direction, and the line spans `rect`
// whatever its x range.
QCPItemStraightLine* horizontal_line(QCustomPlot& plot, QCPAxisRect* rect, double y, const QPen& pen)
{
    auto* line = new QCPItemStraightLine(&plot);
    line->setClipAxisRect(rect);
    for (QCPItemPosition* point : {line->point1, line->point2}) {
        point->setAxes(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
    }
    line->point1->setCoords(0, y);
    line->point2->setCoords(1, y);
    line->setPen(pen);
    return line;
}

namespace {
// A rectangle of `brush` in `rect`, behind the curves; its positions are set by the caller.
QCPItemRect* strip(QCustomPlot& plot, QCPAxisRect* rect, const QBrush& brush)
{
    // The layer is made with the first strip and shared by later ones. Lying just above the grid,
    // it is drawn before the curves.
    if (plot.layer(QStringLiteral("strips")) == nullptr) {
        plot.addLayer(QStringLiteral("strips"), plot.layer(QStringLiteral("grid")), QCustomPlot::limAbove);
    }
    auto* item = new QCPItemRect(&plot);
    item->setLayer(QStringLiteral("strips"));
    item->setClipAxisRect(rect);
    for (QCPItemPosition* corner : {item->topLeft, item->bottomRight}) {
        // The axes serve positions in plot coordinates, the axis rect those given as a ratio; the
        // callers switch one direction to a ratio.
        corner->setAxes(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
        corner->setAxisRect(rect);
    }
    item->setPen(Qt::NoPen);
    item->setBrush(brush);
    return item;
}
}  // namespace

QCPItemRect* vertical_strip(QCustomPlot& plot, QCPAxisRect* rect, double x0, double x1, const QBrush& brush)
{
    QCPItemRect* item = strip(plot, rect, brush);
    for (QCPItemPosition* corner : {item->topLeft, item->bottomRight}) {
        // The y of both corners is a fraction of the rect, 0 at the top and 1 at the bottom, so
        // the strip keeps its full height when the range changes later.
        corner->setTypeY(QCPItemPosition::ptAxisRectRatio);
    }
    item->topLeft->setCoords(x0, 0);
    item->bottomRight->setCoords(x1, 1);
    return item;
}

QCPItemRect* horizontal_strip(QCustomPlot& plot, QCPAxisRect* rect, double y0, double y1, const QBrush& brush)
{
    QCPItemRect* item = strip(plot, rect, brush);
    for (QCPItemPosition* corner : {item->topLeft, item->bottomRight}) {
        corner->setTypeX(QCPItemPosition::ptAxisRectRatio);
    }
    // The larger value goes to the top corner, so the two bounds may come in either order.
    item->topLeft->setCoords(0, std::max(y0, y1));
    item->bottomRight->setCoords(1, std::min(y0, y1));
    return item;
}

void add_swatch(QCustomPlot& plot, const QColor& colour, const QString& name)
{
    // A graph without data draws no curve; it exists for the entry it gets in the legend.
    QCPGraph* swatch = plot.addGraph();
    swatch->setLineStyle(QCPGraph::lsNone);
    swatch->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssSquare, colour.darker(115), colour, 10));
    swatch->setName(name);
}

void add_line_entry(QCustomPlot& plot, const QPen& pen, const QString& name)
{
    // Also a graph without data, here to show a pen in the legend for lines that are items and so
    // have no entry.
    QCPGraph* entry = plot.addGraph();
    entry->setPen(pen);
    entry->setName(name);
}

void legend_in_row(QCustomPlot& plot, QCPAxisRect* holder, int row, int columns)
{
    plot.legend->setVisible(true);
    plot.legend->setWrap(columns);
    // Entries fill a row up to `columns` and then wrap: five entries with three columns give rows
    // of three and two.
    plot.legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    // The legend must leave its present layout before another can take it, so `holder` has to be
    // the rect whose inset layout contains it.
    holder->insetLayout()->take(plot.legend);
    auto* legend_row = new QCPLayoutGrid;
    plot.plotLayout()->addElement(row, 0, legend_row);
    legend_row->setMargins(QMargins(8, 0, 8, 8));
    legend_row->addElement(0, 0, plot.legend);
    // A stretch factor must be above zero; this tiny one leaves nearly all the spare height to the
    // other rows.
    plot.plotLayout()->setRowStretchFactor(row, 0.001);
}

// The band around each D_Ext in which a response counts as settled, as the metrics take it.
void draw_time_responses(QCustomPlot& plot, QCPAxisRect* rect, const std::vector<ComparedState>& states,
                         bool whole_response, const MetricOptions& options)
{
    QCPAxis* steps_axis = rect->axis(QCPAxis::atBottom);
    QCPAxis* diameter_axis = rect->axis(QCPAxis::atLeft);
    diameter_axis->setLabel(QStringLiteral("diameter [mm]"));
    // The work takes two passes, because the common cut depends on the settling steps of every
    // state: first each response is added whole, then the curves are shortened and measured.
    std::vector<double> settling;
    std::vector<double> set_points;
    // Starting inverted, the limits take the first finite value whatever it is, and stay inverted
    // if there is none.
    double low = INFINITY;
    double high = -INFINITY;
    for (size_t f = 0; f < states.size(); ++f) {
        const ProcessState& ps = *states[f].state;
        QCPGraph* response = plot.addGraph(steps_axis, diameter_axis);
        response->setPen(QPen(series_colour(f), 2));
        response->setName(QString::fromStdString(states[f].label));
        QVector<double> steps(Array_Size), diameters(Array_Size);
        for (int i = 0; i < Array_Size; ++i) {
            steps[i] = i;
            // Infinite values become NaN too, which the graph shows as a gap.
            diameters[i] = std::isfinite(ps.data_Point_Kz_out[i]) ? ps.data_Point_Kz_out[i] : NAN;
        }
        // The steps ascend already, so `true` spares the sorting.
        response->setData(steps, diameters, true);
        settling.push_back(compute_metrics(ps, options)[Metric::settling_step]);
        // States with the same D_Ext share one line and band; 10, 10 and 12 give two set points.
        if (std::find(set_points.begin(), set_points.end(), ps.D_Ext) == set_points.end()) {
            set_points.push_back(ps.D_Ext);
        }
    }
    const int shown = shown_steps(settling, whole_response);
    // The plot may hold graphs of other panels; those on a different value axis are left alone.
    for (int g = 0; g < plot.graphCount(); ++g) {
        QCPGraph* response = plot.graph(g);
        if (response->valueAxis() != diameter_axis) {
            continue;
        }
        // Cut, not only clipped: an SVG viewer may not clip.
        response->data()->removeAfter(shown);
        // The vertical range comes from the steps shown, so a later excursion cannot flatten the
        // visible part.
        for (auto it = response->data()->constBegin(); it != response->data()->constEnd() && it->key <= shown;
             ++it) {
            if (std::isfinite(it->value)) {
                low = std::min(low, it->value);
                high = std::max(high, it->value);
            }
        }
    }
    const QPen set_point_pen(Qt::black, 1.5, Qt::DashLine);
    QColor band_colour = Okabe_Green;
    band_colour.setAlpha(45);
    for (const double d : set_points) {
        // For D_Ext 10 and a band of 1 percent this is 0.1, so the strip runs from 9.9 to 10.1.
        const double band = d * (options.band_percent / 100);
        horizontal_strip(plot, rect, d - band, d + band, band_colour);
        horizontal_line(plot, rect, d, set_point_pen);
        // The band widens the range as well, so it stays in view even if no curve reaches it.
        low = std::min(low, d - band);
        high = std::max(high, d + band);
    }
    QString set_point_text;
    for (const double d : set_points) {
        set_point_text += (set_point_text.isEmpty() ? QString() : QStringLiteral(", ")) + QString::number(d);
    }
    add_line_entry(plot, set_point_pen, QStringLiteral("D_Ext = %1 mm").arg(set_point_text));
    add_swatch(plot, band_colour,
               QStringLiteral("settling band \u00b1%1 % of D_Ext").arg(options.band_percent));
    // True when nothing set the limits, as with no states; the axis then gets 0 to 1.
    if (!(low <= high)) {
        low = 0;
        high = 1;
    }
    // Five percent of the span on each side: 9.9 to 10.1 becomes 9.89 to 10.11. The fixed 0.01
    // keeps the range from being empty when both limits coincide.
    const double margin = high > low ? (high - low) * 0.05 : 0.01;
    diameter_axis->setRange(low - margin, high + margin);
    steps_axis->setRange(0, shown);
    steps_axis->setLabel(shown == Full_Scale
                             ? QStringLiteral("controller step of the time response at the operating point")
                             : QStringLiteral("controller step of the time response at the operating point "
                                              "(first %1 of 4095 steps)")
                                   .arg(shown));
}

}  // namespace dc::cli
