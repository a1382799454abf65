#include "ui/plot/plot_image.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "plot_test_support.h"
#include "ui/plot/named_colours.h"
#include "ui/plot/range_scan.h"

using dc::plot::curve_points;
using dc::plot::grid_step;
using dc::plot::index_step;
using dc::plot::range_scan;
using dc::plot::render_plot;
using dc::plot::set_ramp_values;
namespace named_colour = dc::plot::named_colour;

using dc::model::Array_Size;
using dc::model::Full_Scale;
using dc::model::Mode_Q;
using dc::model::ProcessState;
using dc::model::Show_Ctrl;
using dc::model::Show_Err;
using dc::model::Show_Out;
using dc::model::Show_Set;

namespace {

QRgb rgb(const QColor& c) { return c.rgba(); }
bool transparent(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)) == 0; }

// Pixel row of a curve point y (counted upward from the bottom edge) after the flip.
int row_of(double y, int height) { return static_cast<int>(std::floor(height - y)); }

// Whether a curve of this colour crosses column x within two rows of the given row: how
// a 2 or 3 pixel pen lies about its line is the drawing layer's business.
bool crosses_near(const QImage& image, int x, int row, const QColor& colour)
{
    for (int y = std::max(0, row - 2); y <= std::min(image.height() - 1, row + 2); ++y) {
        if (image.pixel(x, y) == colour.rgba()) {
            return true;
        }
    }
    return false;
}

// ---- Points of a curve -----------------------------------------------------------------

struct PointCountCase {
    int32_t width;
    uint32_t zoom;
    int points;
};

void PrintTo(const PointCountCase& c, std::ostream* os) { *os << c.width << " px at zoom " << c.zoom; }

class CurvePointCount : public ::testing::TestWithParam<PointCountCase> {};

TEST_P(CurvePointCount, FollowsTheAccumulatedStep)
{
    const PointCountCase& c = GetParam();
    const QPolygonF points =
        curve_points(set_ramp_values(), Full_Scale, 0, c.width, 542, index_step(c.width, c.zoom));
    EXPECT_EQ(points.size(), c.points);
}

// At zoom 1 the rounding of the running sum decides whether element 4095 gets a point.
INSTANTIATE_TEST_SUITE_P(Plots, CurvePointCount,
                         ::testing::Values(PointCountCase{1237, 1, 4096}, PointCountCase{1264, 1, 4095},
                                           PointCountCase{1237, 50, 82}, PointCountCase{3797, 1, 4095},
                                           PointCountCase{3797, 50, 82}),
                         [](const auto& info) {
                             return "width" + std::to_string(info.param.width) + "_zoom" +
                                    std::to_string(info.param.zoom);
                         });

TEST(CurvePoints, XIsARunningSumAndBothCoordinatesAreSinglePrecision)
{
    auto ps = make_state();
    for (int i = 0; i < Array_Size; ++i) {
        ps->data_Point_Out[i] = 2.0 + i * 0.001;
    }
    const double step = index_step(1237, 3);
    EXPECT_EQ(step, (1237.0 / 4095) * 3);
    const QPolygonF points = curve_points(ps->data_Point_Out, 4.095, 2.0, 1237, 542, step);
    double x = 0;
    const double band = ((542.0 - 20) - 50) / 4.095;
    for (int i = 0; i < points.size(); ++i) {
        ASSERT_EQ(points[i].x(), static_cast<float>(x)) << i;
        ASSERT_EQ(points[i].y(), static_cast<float>((ps->data_Point_Out[i] - 2.0) * band + 50)) << i;
        x += step;
    }
    EXPECT_EQ(points.front().y(), 50.0f);
    EXPECT_NEAR(points.back().y(), 50 + (points.size() - 1) * 0.001 * band, 1e-3);
}

TEST(CurvePoints, ScaledByItsOwnSpanTheCurveFillsTheBand)
{
    double values[Array_Size];
    for (int i = 0; i < Array_Size; ++i) {
        values[i] = -1.0 + 2.0 * i / 4095;
    }
    const QPolygonF points = curve_points(values, 2.0, -1.0, 1237, 542, index_step(1237, 1));
    EXPECT_EQ(points.front().y(), 50.0f);
    EXPECT_EQ(points.back().y(), 522.0f);  // 20 pixels below the top edge
}

// ---- The picture ------------------------------------------------------------------------

// A state whose arrays give every curve a usable span, all display bits clear.
std::unique_ptr<ProcessState> drawable_state(int32_t width = 1237, int32_t height = 542)
{
    auto ps = make_state(width, height);
    for (int i = 0; i < Array_Size; ++i) {
        ps->data_Point_Kx_out[i] = i * 1e-6;
        ps->data_Point_Ky_out[i] = 1000 + i * 2000.0 / 4095;
        ps->data_Point_Kz_out[i] = 3.6;
        ps->data_Point_Out[i] = 2.0 + i * 1e-4;
    }
    range_scan(*ps);
    ps->Marker = 0.5;
    ps->mouseX_G = 300;
    return ps;
}

TEST(PlotImage, TransparentBitmapWithBorderGridAndCursorLine)
{
    auto ps = drawable_state();
    const QImage image = render_plot(*ps);
    ASSERT_EQ(image.size(), QSize(1237, 542));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);

    const int column = 100;  // crossed by nothing but the horizontal lines
    for (int y = 0; y < 542; ++y) {
        const bool on_line = y % 54 == 0 || y == 541;  // grid 0, 54, ..., 540 and the border
        if (on_line) {
            EXPECT_EQ(image.pixel(column, y), rgb(named_colour::Blue)) << y;
        } else {
            EXPECT_TRUE(transparent(image, column, y)) << y;
        }
    }
    EXPECT_EQ(image.pixel(0, 0), rgb(named_colour::Blue));
    EXPECT_EQ(image.pixel(1236, 0), rgb(named_colour::Blue));
    EXPECT_EQ(image.pixel(1236, 541), rgb(named_colour::Blue));

    // The cursor line marks its own pixel column from top to bottom, over the grid.
    EXPECT_EQ(image.pixel(300, 1), rgb(named_colour::DarkBlue));
    EXPECT_EQ(image.pixel(300, 54), rgb(named_colour::DarkBlue));
    EXPECT_EQ(image.pixel(300, 540), rgb(named_colour::DarkBlue));
    EXPECT_TRUE(transparent(image, 299, 1));
    EXPECT_TRUE(transparent(image, 301, 1));

    // The operating-point line, 3 pixels wide, is drawn last, over the grid and the border.
    const int mark_x = static_cast<int>((0.5 * 1237) * 1);
    EXPECT_EQ(image.pixel(mark_x, 300), rgb(named_colour::Green));
    EXPECT_EQ(image.pixel(mark_x, 540), rgb(named_colour::Green));
    EXPECT_TRUE(transparent(image, mark_x - 3, 300));
    EXPECT_TRUE(transparent(image, mark_x + 3, 300));
}

TEST(PlotImage, ConstantResponseLiesOnTheFiftyPixelLine)
{
    auto ps = drawable_state();
    ps->Select_Graph = Show_Out;
    const QImage image = render_plot(*ps);
    // Flipped: y = 50 above the bottom edge is pixel row H - 50; the pen is 3 wide.
    for (int x : {1, 200, 800, 1235}) {
        EXPECT_EQ(image.pixel(x, 542 - 50), rgb(named_colour::Blue)) << x;
        EXPECT_EQ(image.pixel(x, 542 - 51), rgb(named_colour::Blue)) << x;
        EXPECT_EQ(image.pixel(x, 542 - 49), rgb(named_colour::Blue)) << x;
        EXPECT_TRUE(transparent(image, x, 542 - 53)) << x;
        EXPECT_TRUE(transparent(image, x, 542 - 47)) << x;
    }
}

TEST(PlotImage, FlipPutsTheMinimumAtTheBottomAndTheMaximumAtTheTop)
{
    auto ps = drawable_state();
    ps->Select_Graph = Show_Err;  // the error curve rises from 0 at the left to its maximum
    ps->Begin_Mark = ps->End_Mark = 0;
    const QImage image = render_plot(*ps);
    EXPECT_EQ(image.pixel(0, 542 - 50), rgb(named_colour::Red));
    EXPECT_EQ(image.pixel(1236, 20), rgb(named_colour::Red));
    EXPECT_TRUE(transparent(image, 1, 20 + 3));
    EXPECT_TRUE(transparent(image, 1235, 542 - 50));
    // Begin_Mark == End_Mark: no stable-range bar.
    EXPECT_TRUE(transparent(image, 400, 5));
}

TEST(PlotImage, StableRangeBarSpansTheRangeAtTheTopEdge)
{
    auto ps = drawable_state();
    ps->Select_Graph = Show_Err;
    for (double& v : ps->data_Point_Kx_out) {
        v = 0;  // no error curve in the way
    }
    range_scan(*ps);
    ps->Begin_Mark = 1000;
    ps->End_Mark = 3000;
    ps->mouseX_G = 5000;  // cursor line out of the picture
    const double step = index_step(1237, 1);
    const int begin_x = static_cast<int>(1000 * step);
    const int end_x = static_cast<int>(3000 * step);
    const QImage image = render_plot(*ps);
    // Centred 5 pixels below the top edge, 10 wide: rows 0 to 9, over the border.
    for (int y : {0, 5, 9}) {
        EXPECT_EQ(image.pixel(begin_x + 1, y), rgb(named_colour::Green)) << y;
        EXPECT_EQ(image.pixel(end_x - 1, y), rgb(named_colour::Green)) << y;
    }
    EXPECT_TRUE(transparent(image, begin_x + 1, 11));
    EXPECT_EQ(image.pixel(begin_x - 2, 0), rgb(named_colour::Blue));  // border beside the bar
    EXPECT_TRUE(transparent(image, begin_x - 2, 5));
    EXPECT_TRUE(transparent(image, end_x + 2, 5));

    ps->Select_Graph = 0;  // the bar belongs to the error display
    EXPECT_TRUE(transparent(render_plot(*ps), begin_x + 1, 5));
}

TEST(PlotImage, ActuatorAndSetRampSwapColoursWithTheMode)
{
    auto ps = drawable_state();
    const double band = (542.0 - 20 - 50) / 4095;
    const double step = index_step(1237, 1);
    // The actuator table from 1000 to 3000 starts on the 50-pixel line and rises only
    // 2000/4095 of the band; the ramp runs from 0 on the 50-pixel line up to 4095.
    const int x = 1230;
    const double element = x / step;
    const int actuator_row = row_of(50 + (element * 2000 / 4095) * band, 542);
    const int ramp_row = row_of(50 + element * band, 542);
    ASSERT_GT(actuator_row - ramp_row, 200);
    for (bool mode_q : {false, true}) {
        ps->Select_Graph = Show_Ctrl | Show_Set | (mode_q ? Mode_Q : 0);
        ps->n5_Sign = false;  // keep the characteristic out of the way
        const QImage image = render_plot(*ps);
        const QColor& actuator = mode_q ? named_colour::DarkRed : named_colour::ForestGreen;
        const QColor& ramp = mode_q ? named_colour::ForestGreen : named_colour::DarkRed;
        EXPECT_TRUE(crosses_near(image, x, actuator_row, actuator)) << mode_q;
        EXPECT_TRUE(crosses_near(image, x, ramp_row, ramp)) << mode_q;
        EXPECT_FALSE(crosses_near(image, x, actuator_row, ramp)) << mode_q;
        EXPECT_FALSE(crosses_near(image, x, ramp_row, actuator)) << mode_q;
        // Both start on the 50-pixel line, the ramp drawn over the actuator.
        EXPECT_EQ(image.pixel(0, 542 - 50), rgb(ramp)) << mode_q;
    }
}

TEST(PlotImage, SetRampNeedsADrawableActuatorTable)
{
    auto ps = drawable_state();
    ps->Select_Graph = Show_Set;
    ps->n5_Sign = false;
    const int ramp_row = row_of(50 + (1000 / index_step(1237, 1)) * (472.0 / 4095), 542);
    EXPECT_TRUE(crosses_near(render_plot(*ps), 1000, ramp_row, named_colour::DarkRed));
    ps->n2_Sign = false;
    EXPECT_FALSE(crosses_near(render_plot(*ps), 1000, ramp_row, named_colour::DarkRed));
}

TEST(PlotImage, CharacteristicIsDrawnWithEitherBit)
{
    auto ps = drawable_state();
    ps->n2_Sign = false;  // neither the actuator nor the ramp
    const int x = 600;
    const int row = row_of(50 + (x / index_step(1237, 1)) * 1e-4 * (472 / ps->n5_Scale), 542);
    for (uint32_t bits : {Show_Ctrl, Show_Set, Show_Ctrl | Show_Set}) {
        ps->Select_Graph = bits;
        EXPECT_TRUE(crosses_near(render_plot(*ps), x, row, named_colour::Salmon)) << bits;
    }
    ps->Select_Graph = Show_Err | Show_Out;
    EXPECT_FALSE(crosses_near(render_plot(*ps), x, row, named_colour::Salmon));
}

TEST(PlotImage, ZoomStretchesTheCurvesAndMovesTheOperatingPoint)
{
    auto ps = drawable_state();
    ps->Select_Graph = Show_Err;
    ps->Scale_M = 50;
    ps->Marker = 0.01;
    const QImage image = render_plot(*ps);
    const int mark_x = static_cast<int>((0.01 * 1237) * 50);
    EXPECT_EQ(image.pixel(mark_x, 300), rgb(named_colour::Green));
    // Element 81 is the last one drawn, at x = 81 x 15.1: 81 / 4095 of the error's span
    // above the 50-pixel line; nothing is drawn to its right.
    const double step = index_step(1237, 50);
    const double y = 50 + 81e-6 * (472 / ps->n1_Scale);
    EXPECT_TRUE(crosses_near(image, static_cast<int>(81 * step) - 1, row_of(y, 542), named_colour::Red));
    EXPECT_FALSE(crosses_near(image, static_cast<int>(81 * step) + 3, row_of(y, 542), named_colour::Red));
}

TEST(PlotImage, GridOfVeryLowPlotsEnds)
{
    for (int32_t height : {1, 2, 5, 9, 10, 19}) {
        auto ps = drawable_state(400, height);
        ps->mouseX_G = 1000;
        ps->Marker = 0.9;
        const QImage image = render_plot(*ps);
        ASSERT_EQ(image.height(), height);
        const uint32_t g = grid_step(height);
        EXPECT_EQ(g, height < 10 ? 1u : static_cast<uint32_t>(height / 10));
        for (int y = 0; y < height; ++y) {
            const bool on_line = y % g == 0 || y == height - 1;
            EXPECT_EQ(!transparent(image, 50, y), on_line) << height << " " << y;
        }
    }
}

TEST(PlotImage, CursorLineBeyondThePlotIsLeftOut)
{
    auto ps = drawable_state();
    for (int32_t x : {-5, 1237, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
        ps->mouseX_G = static_cast<uint32_t>(x);
        const QImage image = render_plot(*ps);
        for (int column : {0, 1, 1235, 1236}) {
            EXPECT_NE(image.pixel(column, 300), rgb(named_colour::DarkBlue)) << x << " " << column;
        }
    }
}

TEST(PlotImage, NanAndOverflowingPointsBreakTheCurveButThePassCompletes)
{
    auto ps = drawable_state();
    ps->Select_Graph = Show_Err | Show_Ctrl;
    ps->data_Point_Kx_out[2000] = std::numeric_limits<double>::quiet_NaN();
    range_scan(*ps);
    ASSERT_TRUE(ps->n1_Sign);
    // A subnormal span makes the scale infinite: no finite point at all.
    for (double& v : ps->data_Point_Out) {
        v = 0;
    }
    ps->data_Point_Out[7] = std::numeric_limits<double>::denorm_min();
    range_scan(*ps);
    ASSERT_TRUE(ps->n5_Sign);
    const QImage image = render_plot(*ps);
    // The error curve is still there on both sides of the gap.
    const double band = 472 / ps->n1_Scale;
    const int left_x = 300;
    const int right_x = 1000;
    const double step = index_step(1237, 1);
    EXPECT_TRUE(
        crosses_near(image, left_x, row_of(50 + (left_x / step) * 1e-6 * band, 542), named_colour::Red));
    EXPECT_TRUE(
        crosses_near(image, right_x, row_of(50 + (right_x / step) * 1e-6 * band, 542), named_colour::Red));
    // Nothing Salmon anywhere.
    int salmon = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            salmon += image.pixel(x, y) == rgb(named_colour::Salmon);
        }
    }
    EXPECT_EQ(salmon, 0);
}

}  // namespace
