// What the study's pictures share (picture_parts.h).
#include "study/cli/picture_parts.h"

#include <QBuffer>
#include <QImage>
#include <QPdfWriter>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "study/cli/output_file.h"

bool has_extension(const std::string& path, const std::string& extension)
{
    if (path.size() < extension.size()) {
        return false;
    }
    return std::equal(extension.rbegin(), extension.rend(), path.rbegin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

std::string encode_png(const QImage& image, QByteArray& bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "PNG") ? "" : "the PNG could not be encoded";
}

std::string save_plot(QCustomPlot& plot, const std::string& path, QSize size)
{
    plot.resize(size);
    if (has_extension(path, ".pdf")) {
        // Into memory first: the file is then written as every output is, its failures seen.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter writer(&buffer);
            writer.setResolution(72);  // one unit a point: the picture is size.width() x size.height() pt
            writer.setPageSize(QPageSize(QSizeF(size), QPageSize::Point));
            writer.setPageMargins(QMarginsF(0, 0, 0, 0));
            writer.setCreator(QStringLiteral("diameter_study"));
            QCPPainter painter(&writer);
            plot.toPainter(&painter, size.width(), size.height());
        }
        return write_output_file(path, bytes);
    }
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QCPPainter painter(&image);
        plot.toPainter(&painter, size.width(), size.height());
    }
    QByteArray bytes;
    if (std::string problem = encode_png(image, bytes); !problem.empty()) {
        return problem;
    }
    return write_output_file(path, bytes);
}

QString axis_label(Field field)
{
    const FieldInfo& info = field_info(field);
    const QString name = QString::fromLatin1(info.name);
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

// Distinct colours for the files of a comparison (readable on white, also in grey print).
QColor series_colour(size_t i)
{
    static const QColor colours[] = {QColor(31, 119, 180),  QColor(214, 39, 40),  QColor(44, 160, 44),
                                     QColor(148, 103, 189), QColor(255, 127, 14), QColor(23, 190, 207),
                                     QColor(140, 86, 75),   QColor(227, 119, 194)};
    return colours[i % std::size(colours)];
}

void add_title(QCustomPlot& plot, const QString& text)
{
    plot.plotLayout()->insertRow(0);
    auto* title = new QCPTextElement(&plot, text, QFont(QStringLiteral("Liberation Sans"), 12, QFont::Bold));
    plot.plotLayout()->addElement(0, 0, title);
}

QCPAxisRect* add_panel_below(QCustomPlot& plot, QCPAxisRect* above, int row)
{
    auto* below = new QCPAxisRect(&plot);
    plot.plotLayout()->addElement(row, 0, below);
    auto* group = new QCPMarginGroup(&plot);
    above->setMarginGroup(QCP::msLeft | QCP::msRight, group);
    below->setMarginGroup(QCP::msLeft | QCP::msRight, group);
    return below;
}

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

void legend_in_row(QCustomPlot& plot, QCPAxisRect* holder, int row)
{
    plot.legend->setVisible(true);
    plot.legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    holder->insetLayout()->take(plot.legend);
    auto* legend_row = new QCPLayoutGrid;
    plot.plotLayout()->addElement(row, 0, legend_row);
    legend_row->setMargins(QMargins(8, 0, 8, 8));
    legend_row->addElement(0, 0, plot.legend);
    plot.plotLayout()->setRowStretchFactor(row, 0.001);
}

// The responses settle within a few dozen steps: up to four times the slowest settling is
// shown (all 4095 steps when one never settles).
void draw_time_responses(QCustomPlot& plot, QCPAxisRect* rect, const std::vector<ComparedState>& states)
{
    QCPAxis* steps_axis = rect->axis(QCPAxis::atBottom);
    QCPAxis* diameter_axis = rect->axis(QCPAxis::atLeft);
    diameter_axis->setLabel(QStringLiteral("diameter [mm]"));
    double shown_steps = 60;
    for (size_t f = 0; f < states.size(); ++f) {
        const ProcessState& ps = *states[f].state;
        QCPGraph* response = plot.addGraph(steps_axis, diameter_axis);
        response->setPen(QPen(series_colour(f), 2));
        response->setName(QString::fromStdString(states[f].label));
        QVector<double> steps(Array_Size), diameters(Array_Size);
        for (int i = 0; i < Array_Size; ++i) {
            steps[i] = i;
            diameters[i] = std::isfinite(ps.data_Point_Kz_out[i]) ? ps.data_Point_Kz_out[i] : NAN;
        }
        response->setData(steps, diameters, true);
        const double settling = compute_metrics(ps)[Metric::settling_step];
        shown_steps = std::isnan(settling) ? Full_Scale : std::max(shown_steps, 4 * settling);
    }
    shown_steps = std::min<double>(shown_steps, Full_Scale);
    diameter_axis->rescale();
    const QCPRange range = diameter_axis->range();
    const double margin = range.size() > 0 ? range.size() * 0.05 : 0.01;
    diameter_axis->setRange(range.lower - margin, range.upper + margin);
    steps_axis->setRange(0, shown_steps);
    steps_axis->setLabel(
        QStringLiteral("controller step of the time response at the operating point (first %1 of 4095)")
            .arg(static_cast<int>(shown_steps)));
}
