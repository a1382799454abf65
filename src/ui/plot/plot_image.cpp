#include "ui/plot/plot_image.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QPainter>
#include <QPen>
#include <QTransform>

#include "model/process_state.h"
#include "ui/plot/curve_raster.h"
#include "ui/plot/named_colours.h"
#include "model/safe_convert.h"

namespace dc::plot {

using dc::model::Array_Size;
using dc::model::Full_Scale;
using dc::model::Mode_Q;
using dc::model::ProcessState;
using dc::model::Show_Ctrl;
using dc::model::Show_Err;
using dc::model::Show_Out;
using dc::model::Show_Set;
using dc::model::truncate_to_int32;
using dc::model::truncate_to_uint32;

namespace {

// A pixel column that the drawing takes as unsigned: below 0 it becomes 0.
int32_t truncate_to_unsigned_pixel(double v) { return std::max(0, truncate_to_int32(v)); }

QPen pen(const QColor& colour, int width) { return QPen(colour, width); }

// The stable-range bar ends flat, so that it covers its range and no more; the other
// pens keep the default square cap, which covers both end points of a line.
QPen bar_pen(const QColor& colour, int width)
{
    return QPen(QBrush(colour), width, Qt::SolidLine, Qt::FlatCap);
}

// Curves are filled column by column rather than stroked by the painter, which takes
// up to a hundred milliseconds for a steep or noisy curve (see curve_raster.h).
void draw_curve(QImage& image, const QTransform& flip, const QPolygonF& points, const QColor& colour,
                int pen_width)
{
    const QPolygonF on_bitmap = flip.map(points);
    const ColumnRuns runs = polyline_runs(on_bitmap.constData(), static_cast<int>(on_bitmap.size()),
                                          pen_width, image.width(), image.height());
    fill_runs(image, runs, colour.rgb());
}

}  // namespace

double index_step(int32_t width, uint32_t scale_m)
{
    return (static_cast<double>(width) / Full_Scale) * scale_m;
}

uint32_t grid_step(int32_t height)
{
    const double tenth = static_cast<double>(height) / 10;
    return std::max<uint32_t>(1, static_cast<uint32_t>(std::max(0.0, tenth)));
}

QPolygonF curve_points(const double* values, double span, double minimum, int32_t width, int32_t height,
                       double step)
{
    const double wd = width;
    const double hd = height;
    const double band = ((hd - 20) - 50) / span;
    QPolygonF points;
    points.reserve(Array_Size);
    // x is a running sum, not i x step: its rounding decides whether element 4095 is drawn.
    double x = 0.0;
    for (int i = 0; x < wd && i < Array_Size; ++i) {
        const double y = (values[i] - minimum) * band + 50;
        points.append(QPointF(static_cast<float>(x), static_cast<float>(y)));
        x += step;
    }
    return points;
}

const double* set_ramp_values()
{
    static const std::array<double, Array_Size> ramp = [] {
        std::array<double, Array_Size> r{};
        for (int i = 0; i < Array_Size; ++i) {
            r[i] = i;
        }
        return r;
    }();
    return ramp.data();
}

void place_cursor_at_operating_point(ProcessState& ps, int32_t width, int32_t height)
{
    ps.mouseX_G = truncate_to_uint32(width * ps.Marker);
    ps.mouseY_G = static_cast<uint32_t>(height / 2);
}

QImage render_plot(const ProcessState& ps)
{
    const int32_t w = ps.w2_tmp;
    const int32_t h = ps.h2_tmp;
    const double wd = w;
    const double hd = h;
    const double step = index_step(w, ps.Scale_M);
    const uint32_t flags = ps.Select_Graph;
    const bool mode_q = (flags & Mode_Q) != 0;

    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);

    painter.setPen(pen(named_colour::Blue, 1));
    painter.drawLine(QPoint(0, 0), QPoint(w - 1, 0));
    painter.drawLine(QPoint(0, h - 1), QPoint(w - 1, h - 1));
    const uint32_t g = grid_step(h);
    for (uint32_t y = 0; static_cast<int64_t>(y) < h; y += g) {
        painter.drawLine(QPoint(0, static_cast<int>(y)), QPoint(w - 1, static_cast<int>(y)));
    }

    painter.setPen(pen(named_colour::DarkBlue, 1));
    const int cursor_x = static_cast<int32_t>(ps.mouseX_G);
    painter.drawLine(QPoint(cursor_x, 0), QPoint(cursor_x, h - 1));

    // From here on y counts upward from the bottom edge: (x, y) lands on pixel (x, H - y).
    QTransform flip;
    flip.scale(1, -1);
    flip.translate(0, -static_cast<float>(hd));
    painter.setTransform(flip);

    if ((flags & Show_Err) != 0 && ps.Begin_Mark != ps.End_Mark) {
        painter.setPen(bar_pen(named_colour::Green, 10));
        painter.drawLine(QPoint(truncate_to_int32(ps.Begin_Mark * step), h - 5),
                         QPoint(truncate_to_int32(ps.End_Mark * step), h - 5));
    }
    painter.end();

    if ((flags & Show_Out) != 0 && ps.n4_Sign) {
        draw_curve(image, flip, curve_points(ps.data_Point_Kz_out, ps.n4_Scale, ps.min_n4, w, h, step),
                   named_colour::Blue, 3);
    }
    if ((flags & Show_Err) != 0 && ps.n1_Sign) {
        draw_curve(image, flip, curve_points(ps.data_Point_Kx_out, ps.n1_Scale, ps.min_n1, w, h, step),
                   named_colour::Red, 2);
    }
    // The actuator and the set ramp share one scale of 4095 codes, so that they can be compared.
    const QColor& actuator_colour = mode_q ? named_colour::DarkRed : named_colour::ForestGreen;
    const QColor& set_colour = mode_q ? named_colour::ForestGreen : named_colour::DarkRed;
    if ((flags & Show_Ctrl) != 0 && ps.n2_Sign) {
        draw_curve(image, flip, curve_points(ps.data_Point_Ky_out, Full_Scale, ps.min_n2, w, h, step),
                   actuator_colour, 3);
    }
    if ((flags & Show_Set) != 0 && ps.n2_Sign) {
        draw_curve(image, flip, curve_points(set_ramp_values(), Full_Scale, 0, w, h, step), set_colour, 3);
    }
    if ((flags & (Show_Ctrl | Show_Set)) != 0 && ps.n5_Sign) {
        draw_curve(image, flip, curve_points(ps.data_Point_Out, ps.n5_Scale, ps.min_n5, w, h, step),
                   named_colour::Salmon, 2);
    }

    painter.begin(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setTransform(flip);
    painter.setPen(pen(named_colour::Green, 3));
    const int mark_x = truncate_to_unsigned_pixel((ps.Marker * wd) * ps.Scale_M);
    painter.drawLine(QPoint(mark_x, 0), QPoint(mark_x, h - 1));

    painter.end();
    return image;
}

}  // namespace dc::plot
