#include "study/cli/pictures.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "model/parameter_fields.h"
#include "model/safe_convert.h"
#include "study/cli/output_file.h"
#include "study/cli/picture_parts.h"
#include "ui/plot/plot_image.h"
#include "ui/plot/range_scan.h"

namespace {

// A legend entry without data: a filled square of `colour`.
void add_swatch(QCustomPlot& plot, const QColor& colour, const QString& name)
{
    QCPGraph* swatch = plot.addGraph();
    swatch->setLineStyle(QCPGraph::lsNone);
    swatch->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssSquare, colour, colour, 10));
    swatch->setName(name);
}

QCPColorGradient value_gradient()
{
    // Perceptually even, dark to light, and without red, which marks the operating point.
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

// Cell of axis value `i`: ascending on screen whatever the order of the axis.
int cell_of(const Axis& axis, size_t i)
{
    const int n = static_cast<int>(axis.values.size());
    return axis.values.front() <= axis.values.back() ? static_cast<int>(i) : n - 1 - static_cast<int>(i);
}

QCPRange range_of(const Axis& axis) { return QCPRange(axis.values.front(), axis.values.back()); }

void draw_heat_map(QCustomPlot& plot, const MapPicture& picture, QSize size, bool& any_outside,
                   bool& any_undefined)
{
    const Axis& x = picture.grid->axes[0];
    const Axis& y = picture.grid->axes[1];
    const int nx = static_cast<int>(x.values.size());
    const int ny = static_cast<int>(y.values.size());
    plot.xAxis->setLabel(axis_label(x.field));
    plot.yAxis->setLabel(axis_label(y.field));

    // A grid finer than the picture gets at most one cell per pixel, each the grid's point at
    // its centre: all a picture can show, drawn at the cost of its pixels, not of millions of
    // points (so that a stopped map is drawn in a moment).
    const int cells_x = std::min(nx, size.width());
    const int cells_y = std::min(ny, size.height());
    const auto point_of = [](const Axis& axis, int cells, int cell) {
        const int n = static_cast<int>(axis.values.size());
        const int screen =
            cells == n ? cell : static_cast<int>((2 * int64_t{cell} + 1) * n / (2 * int64_t{cells}));
        return static_cast<size_t>(cell_of(axis, static_cast<size_t>(screen)));  // its own inverse
    };
    auto* map = new QCPColorMap(plot.xAxis, plot.yAxis);
    map->data()->setSize(cells_x, cells_y);
    map->data()->setRange(range_of(x), range_of(y));
    auto* outside = new QCPColorMap(plot.xAxis, plot.yAxis);
    outside->data()->setSize(cells_x, cells_y);
    outside->data()->setRange(range_of(x), range_of(y));
    for (int cy = 0; cy < cells_y; ++cy) {
        const size_t iy = point_of(y, cells_y, cy);
        for (int cx = 0; cx < cells_x; ++cx) {
            const size_t i = iy * static_cast<size_t>(nx) + point_of(x, cells_x, cx);
            const double v = picture.values[i];
            map->data()->setCell(cx, cy, std::isfinite(v) ? v : NAN);
            outside->data()->setCell(cx, cy, picture.outside[i] != 0 ? 1.0 : NAN);
        }
    }
    double low = INFINITY;
    double high = -INFINITY;
    for (size_t i = 0; i < picture.values.size(); ++i) {
        const double v = picture.values[i];
        const bool is_outside = picture.outside[i] != 0;
        any_outside = any_outside || is_outside;
        any_undefined = any_undefined || (!is_outside && !std::isfinite(v));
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
    map->setInterpolate(false);
    map->setGradient(value_gradient());
    map->setDataRange(QCPRange(low, high));
    map->removeFromLegend();

    QCPColorGradient flat;
    flat.clearColorStops();
    flat.setColorStopAt(0, Outside_Colour);
    flat.setColorStopAt(1, Outside_Colour);
    flat.setNanHandling(QCPColorGradient::nhTransparent);
    outside->setInterpolate(false);
    outside->setGradient(flat);
    outside->setDataRange(QCPRange(0, 2));
    outside->removeFromLegend();

    auto* scale = new QCPColorScale(&plot);
    plot.plotLayout()->addElement(0, 1, scale);
    scale->setType(QCPAxis::atRight);
    scale->setDataRange(QCPRange(low, high));
    scale->setGradient(value_gradient());
    scale->axis()->setLabel(metric_label(picture.metric));
    map->setColorScale(scale);
    map->setDataRange(QCPRange(low, high));
    // The colour bar as high as the map.
    auto* group = new QCPMarginGroup(&plot);
    plot.axisRect()->setMarginGroup(QCP::msBottom | QCP::msTop, group);
    scale->setMarginGroup(QCP::msBottom | QCP::msTop, group);

    // Half a cell beyond the outer values, so that the edge cells show whole.
    const double half_x = (range_of(x).size()) / (2.0 * (nx - 1));
    const double half_y = (range_of(y).size()) / (2.0 * (ny - 1));
    plot.xAxis->setRange(range_of(x).lower - half_x, range_of(x).upper + half_x);
    plot.yAxis->setRange(range_of(y).lower - half_y, range_of(y).upper + half_y);
}

void draw_line_plot(QCustomPlot& plot, const MapPicture& picture, bool& any_outside, bool& any_undefined)
{
    const Axis& x = picture.grid->axes[0];
    plot.xAxis->setLabel(axis_label(x.field));
    plot.yAxis->setLabel(metric_label(picture.metric));
    QCPGraph* line = plot.addGraph();
    line->setName(QString::fromLatin1(metric_info(picture.metric).name));
    line->setPen(QPen(QColor(31, 119, 180), 2));
    line->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 5));
    for (size_t i = 0; i < picture.values.size(); ++i) {
        const double v = std::isfinite(picture.values[i]) ? picture.values[i] : NAN;  // NaN breaks the line
        line->addData(x.values[i], v);
    }
    bool found = false;
    QCPRange values = line->getValueRange(found);
    if (!found) {
        values = QCPRange(0, 1);
    } else if (values.size() == 0) {
        values = QCPRange(values.lower - 0.5, values.upper + 0.5);
    }
    const double bottom = values.lower - values.size() * 0.05;

    // Points outside the stable range are marked on their value; those without a value sit
    // on the bottom edge, as do the undefined ones.
    QCPGraph* outside = plot.addGraph();
    outside->setLineStyle(QCPGraph::lsNone);
    outside->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, Outside_Colour, Outside_Colour, 8));
    outside->setName(QStringLiteral("operating point outside the stable range"));
    QCPGraph* undefined = plot.addGraph();
    undefined->setLineStyle(QCPGraph::lsNone);
    undefined->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssSquare, Undefined_Colour, Undefined_Colour, 8));
    undefined->removeFromLegend();  // the swatch below names it
    for (size_t i = 0; i < picture.values.size(); ++i) {
        const bool defined = std::isfinite(picture.values[i]);
        if (picture.outside[i] != 0) {
            outside->addData(x.values[i], defined ? picture.values[i] : bottom);
            any_outside = true;
        } else if (!defined) {
            undefined->addData(x.values[i], bottom);
            any_undefined = true;
        }
    }
    if (!any_outside) {
        plot.removeGraph(outside);
    }
    plot.xAxis->setRange(range_of(x));
    plot.yAxis->setRange(bottom - values.size() * 0.02, values.upper + values.size() * 0.05);
}

}  // namespace

void ensure_picture_application()
{
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Without a runtime folder (cron, batch systems) Qt would make one and say so on standard
    // error; a private one for this run, removed at exit, keeps batch logs to our own messages.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        static QTemporaryDir runtime_dir;
        if (runtime_dir.isValid()) {
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_dir.path()));
        }
    }
    static int argc = 1;
    static char name[] = "diameter_study";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> application = std::make_unique<QApplication>(argc, argv);
}

std::string picture_format_problem(const std::string& path, bool pdf_too)
{
    if (has_extension(path, ".png") || (pdf_too && has_extension(path, ".pdf"))) {
        return {};
    }
    if (is_stream_output(path)) {
        return {};  // a pipe or a device, whatever its name, gets PNG
    }
    return "'" + path + "' must end in .png" + (pdf_too ? " or .pdf" : "");
}

std::string save_run_picture(const ProcessState& computed, const std::string& path, QSize size)
{
    auto ps = std::make_unique<ProcessState>(computed);
    ps->Select_Graph |= Show_Err | Show_Ctrl | Show_Set | Show_Out;
    ps->w2_tmp = size.width();
    ps->h2_tmp = size.height();
    // The cursor where the window's load step puts it: over the operating point.
    place_cursor_at_operating_point(*ps, size.width(), size.height());
    range_scan(*ps);
    const QImage plot = render_plot(*ps);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.drawImage(0, 0, plot);
    }
    QByteArray bytes;
    if (std::string problem = encode_png(image, bytes); !problem.empty()) {
        return problem;
    }
    return write_output_file(path, bytes);
}

std::string save_compare_picture(const std::vector<ComparedState>& states, const std::string& path,
                                 QSize size)
{
    QCustomPlot plot;
    QCPAxisRect* top = plot.axisRect();
    QCPAxisRect* bottom = add_panel_below(plot, top, 1);

    bottom->axis(QCPAxis::atBottom)
        ->setLabel(QStringLiteral("set index [code]  (saturated set indexes left out)"));
    bottom->axis(QCPAxis::atLeft)->setLabel(QStringLiteral("noise, peak to peak [mm], logarithmic"));

    draw_time_responses(plot, top, states);
    for (size_t f = 0; f < states.size(); ++f) {
        const ProcessState& ps = *states[f].state;
        QCPGraph* noise = plot.addGraph(bottom->axis(QCPAxis::atBottom), bottom->axis(QCPAxis::atLeft));
        noise->setPen(QPen(series_colour(f), 2));
        noise->removeFromLegend();
        QVector<double> indexes(Full_Scale), noises(Full_Scale);
        for (int k = 1; k <= Full_Scale; ++k) {
            const double v = ps.data_Point_Control_Error[k];
            indexes[k - 1] = k;
            noises[k - 1] = (v > 0 && std::isfinite(v)) ? v : NAN;  // a logarithmic axis has no 0
        }
        noise->setData(indexes, noises, true);
    }
    // The noise spans decades, from the quantization steps in the middle of the range to
    // the swings near its ends.
    QCPAxis* noise_axis = bottom->axis(QCPAxis::atLeft);
    noise_axis->setScaleType(QCPAxis::stLogarithmic);
    noise_axis->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
    noise_axis->setNumberFormat(QStringLiteral("eb"));
    noise_axis->setNumberPrecision(0);
    noise_axis->rescale();
    noise_axis->setRange(noise_axis->range().lower / 2, noise_axis->range().upper * 2);
    bottom->axis(QCPAxis::atBottom)->setRange(0, Full_Scale);
    plot.legend->setVisible(true);
    top->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);
    add_title(plot, QStringLiteral("Time responses (top) and noise along the set range (bottom)"));
    return save_plot(plot, path, size);
}

std::string save_map_picture(const MapPicture& picture, const std::string& path, QSize size)
{
    QCustomPlot plot;
    bool any_outside = false;
    bool any_undefined = false;
    const bool two_fields = picture.grid->axes.size() == 2;
    if (two_fields) {
        draw_heat_map(plot, picture, size, any_outside, any_undefined);
    } else {
        draw_line_plot(plot, picture, any_outside, any_undefined);
    }

    // The base point: where the settings file (with its --set values) lies in the grid.
    QCPGraph* base = plot.addGraph();
    base->setLineStyle(QCPGraph::lsNone);
    base->setScatterStyle(
        QCPScatterStyle(QCPScatterStyle::ssCrossCircle, QPen(Qt::black, 2), QBrush(Qt::white), 14));
    base->setName(QStringLiteral("base point (") + QString::fromStdString(picture.base_label) +
                  QStringLiteral(")"));
    if (two_fields) {
        base->addData(picture.base[0], picture.base[1]);
    } else {
        vertical_line(plot, plot.axisRect(), picture.base[0], QPen(Qt::black, 1.5, Qt::DashLine));
        // The graph has no data; it only gives the dashed line its legend entry.
        base->setScatterStyle(QCPScatterStyle::ssNone);
        base->setPen(QPen(Qt::black, 1.5, Qt::DashLine));
        base->setLineStyle(QCPGraph::lsLine);
    }
    if (two_fields && any_outside) {
        add_swatch(plot, Outside_Colour, QStringLiteral("operating point outside the stable range"));
    }
    if (any_undefined) {
        add_swatch(plot, Undefined_Colour, QStringLiteral("undefined (nan)"));
    }

    legend_in_row(plot, plot.axisRect(), 1);

    const Axis& x = picture.grid->axes[0];
    QString title = QString::fromLatin1(metric_info(picture.metric).name) + QStringLiteral(" over ") +
                    QString::fromLatin1(field_info(x.field).name);
    if (two_fields) {
        title +=
            QStringLiteral(" \u00d7 ") + QString::fromLatin1(field_info(picture.grid->axes[1].field).name);
    }
    title += QStringLiteral("  \u2014  base: ") + QString::fromStdString(picture.base_label);
    if (!picture.note.empty()) {
        title += QStringLiteral("  (") + QString::fromStdString(picture.note) + QStringLiteral(")");
    }
    add_title(plot, title);
    return save_plot(plot, path, size);
}
