/*
 * Turns computed states into pictures in two ways. save_window_picture draws the window's own plot
 * from a private copy of one state and writes it as PNG, while build_compare_picture lays out
 * several states in a QCustomPlot that save_compare_picture passes to save_plot. Both need an
 * application object, which ensure_picture_application makes; the functions that draw do not call
 * it themselves. Problems travel back as text, an empty string meaning success.
 */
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

namespace dc::cli {

using dc::plot::place_cursor_at_operating_point;
using dc::plot::range_scan;

using dc::model::Full_Scale;
using dc::model::ProcessState;
using dc::model::Show_Ctrl;
using dc::model::Show_Err;
using dc::model::Show_Out;
using dc::model::Show_Set;

void ensure_picture_application()
{
    // Covers repeated calls as well as a program that already has its own application object.
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    // Qt picks its platform while the application object is constructed, so the environment must
    // be complete before that point.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Without a runtime folder (cron, batch systems) Qt would make one and say so on standard
    // error; a private one for this run, removed at exit, keeps batch logs to our own messages.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // Constructed before the application, this static is destroyed after it, so the folder
        // outlives its user.
        static QTemporaryDir runtime_dir;
        if (runtime_dir.isValid()) {
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_dir.path()));
        }
    }
    // QApplication keeps references to argc and argv for its whole life, hence statics and not
    // locals.
    static int argc = 1;
    static char name[] = "diameter_study";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QApplication> application = std::make_unique<QApplication>(argc, argv);
}

// Judges only the path. Without `vector_too`, "a.pdf" is refused unless is_stream_output accepts
// it.
std::string picture_format_problem(const std::string& path, bool vector_too)
{
    if (has_extension(path, ".png") ||
        (vector_too && (has_extension(path, ".pdf") || has_extension(path, ".svg")))) {
        return {};
    }
    if (is_stream_output(path)) {
        return {};  // a pipe or a device, whatever its name, gets PNG
    }
    return "'" + path + "' must end in .png" + (vector_too ? ", .pdf or .svg" : "");
}

std::string save_window_picture(const ProcessState& computed, const std::string& path, QSize size)
{
    // The curve selection, size and cursor are written into the state below, so the caller's const
    // one is copied first.
    auto ps = std::make_unique<ProcessState>(computed);
    ps->Select_Graph |= Show_Err | Show_Ctrl | Show_Set | Show_Out;
    ps->w2_tmp = size.width();
    ps->h2_tmp = size.height();
    // The cursor where the window's load step puts it: over the operating point.
    place_cursor_at_operating_point(*ps, size.width(), size.height());
    range_scan(*ps);
    const QImage plot = dc::plot::render_plot(*ps);
    QImage image(size, QImage::Format_RGB32);
    // A new QImage has undefined pixels; the white fill also shows through wherever the plot is
    // transparent.
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before encode_png reads the image.
        QPainter painter(&image);
        painter.drawImage(0, 0, plot);
    }
    QByteArray bytes;
    if (std::string problem = encode_png(image, bytes); !problem.empty()) {
        return problem;
    }
    return write_output_file(path, bytes);
}

std::unique_ptr<QCustomPlot> build_compare_picture(const std::vector<ComparedState>& states,
                                                   bool whole_response)
{
    auto owned = std::make_unique<QCustomPlot>();
    QCustomPlot& plot = *owned;
    QCPAxisRect* top = plot.axisRect();
    QCPAxisRect* bottom = add_panel_below(plot, top, 1);

    bottom->axis(QCPAxis::atBottom)
        ->setLabel(QStringLiteral("set index [code]  (saturated set indexes left out)"));
    draw_time_responses(plot, top, states, whole_response);
    for (size_t f = 0; f < states.size(); ++f) {
        const ProcessState& ps = *states[f].state;
        QCPGraph* noise = plot.addGraph(bottom->axis(QCPAxis::atBottom), bottom->axis(QCPAxis::atLeft));
        noise->setPen(QPen(series_colour(f), 1.5));
        // addGraph enters the graph in the legend by itself; draw_time_responses has already named
        // this state in the same colour.
        noise->removeFromLegend();
        QVector<double> indexes(Full_Scale), noises(Full_Scale);
        for (int k = 1; k <= Full_Scale; ++k) {
            const double v = ps.data_Point_Control_Error[k];
            indexes[k - 1] = k;
            // A logarithmic axis has no place for zero or negative values. NaN breaks the curve
            // there, whereas leaving the point out would join its neighbours with a line.
            noises[k - 1] = (v > 0 && std::isfinite(v)) ? v : NAN;  // saturated: a gap
        }
        // `true` says the keys are already sorted, which the rising k guarantees.
        noise->setData(indexes, noises, true);
    }
    QCPAxis* noise_axis = bottom->axis(QCPAxis::atLeft);
    make_log_axis(noise_axis, QStringLiteral("noise, peak to peak [mm]"));
    noise_axis->rescale();
    // Factors, not offsets, give equal margins on a logarithmic axis: 0.001 to 0.01 becomes 0.0005
    // to 0.02. The axis is made logarithmic before rescale() so that the range suits that scale.
    noise_axis->setRange(noise_axis->range().lower / 2, noise_axis->range().upper * 2);
    bottom->axis(QCPAxis::atBottom)->setRange(0, Full_Scale);
    // Row 2 lies under the two panels only until the title is put in above them, so the title
    // comes last.
    legend_in_row(plot, top, 2);
    add_title(plot, QStringLiteral("Time responses (top) and noise along the set range (bottom)"));
    return owned;
}

std::string save_compare_picture(const std::vector<ComparedState>& states, bool whole_response,
                                 const std::string& path, QSize size)
{
    return save_plot(*build_compare_picture(states, whole_response), path, size);
}

}  // namespace dc::cli
