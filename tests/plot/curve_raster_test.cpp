#include "ui/plot/curve_raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>

using dc::plot::ColumnRuns;
using dc::plot::fill_runs;
using dc::plot::polyline_runs;

namespace {

int covered_rows(const ColumnRuns& runs, int column)
{
    const int i = column - runs.first_column;
    if (i < 0 || i >= static_cast<int>(runs.top.size())) {
        return 0;
    }
    return std::max(0, runs.bottom[i] - runs.top[i] + 1);
}

TEST(CurveRaster, LevelLineCoversPenWidthRows)
{
    for (int pen : {2, 3}) {
        const std::vector<QPointF> line = {{10, 100}, {30.5, 100}, {50, 100}};
        const ColumnRuns runs = polyline_runs(line.data(), 3, pen, 200, 200);
        for (int c = 12; c <= 48; ++c) {
            ASSERT_EQ(covered_rows(runs, c), pen) << pen << " " << c;
        }
        // Like the toolkit's pens: width 2 on rows 99 and 100, width 3 on rows 99 to 101.
        EXPECT_EQ(runs.top[20 - runs.first_column], 99);
        EXPECT_EQ(runs.bottom[20 - runs.first_column], pen == 2 ? 100 : 101);
        EXPECT_EQ(covered_rows(runs, 5), 0);
        EXPECT_EQ(covered_rows(runs, 60), 0);
    }
}

TEST(CurveRaster, JumpingCurveCoversTheWholeSpanInEveryColumn)
{
    std::vector<QPointF> zigzag;
    for (int i = 0; i < 400; ++i) {
        zigzag.emplace_back(i * 0.3, i % 2 ? 20.0 : 480.0);
    }
    const ColumnRuns runs = polyline_runs(zigzag.data(), 400, 2, 200, 500);
    // The pen lies across the nearly upright segments: it adds nothing above and below
    // their tips, so the rows are those whose centre lies between 20 and 480.
    for (int c = 1; c < 119; ++c) {
        ASSERT_EQ(runs.top[c - runs.first_column], 20) << c;
        ASSERT_EQ(runs.bottom[c - runs.first_column], 479) << c;
    }
}

TEST(CurveRaster, PointsThatAreNotFiniteBreakTheLine)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<QPointF> points;
    for (int i = 0; i <= 100; ++i) {
        points.emplace_back(i, i >= 50 && i <= 55 ? nan : 100.0);
    }
    const ColumnRuns runs = polyline_runs(points.data(), 101, 2, 200, 200);
    // The line stops at x = 49 and starts again at x = 56; the pen reaches one pixel on.
    EXPECT_EQ(covered_rows(runs, 49), 2);
    for (int c = 50; c <= 54; ++c) {
        EXPECT_EQ(covered_rows(runs, c), 0) << c;
    }
    EXPECT_EQ(covered_rows(runs, 55), 2);
}

TEST(CurveRaster, FarOutsideTheBitmapIsClipped)
{
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<QPointF> points = {{-1e9, 5}, {10, 1e30}, {20, -1e30}, {30, inf}, {40, 50}, {1e9, 50}};
    const ColumnRuns runs = polyline_runs(points.data(), 6, 3, 100, 80);
    ASSERT_EQ(runs.first_column, 0);
    ASSERT_EQ(runs.top.size(), 100u);
    EXPECT_EQ(runs.top[15], 0);  // the steep segment crosses the whole height
    EXPECT_EQ(runs.bottom[15], 79);
    EXPECT_EQ(covered_rows(runs, 30), 0);  // next to the infinite point
    EXPECT_EQ(covered_rows(runs, 90), 3);
}

// Against the toolkit's own stroke of the same polyline, pixel by pixel: the pen's width
// is measured across the line, so a sloping or zigzagging curve is no bolder than the
// toolkit draws it. Rounding at the stroke's edges may differ in a few pixels.
struct StrokeCase {
    const char* name;
    std::vector<QPointF> points;
};

void PrintTo(const StrokeCase& c, std::ostream* os) { *os << c.name; }

std::vector<StrokeCase> stroke_cases()
{
    std::vector<QPointF> sine, diagonal, zigzag, steep;
    double x = 0;
    for (int i = 0; x < 600; ++i, x += 0.31) {
        sine.emplace_back(static_cast<float>(x), static_cast<float>(150 + 120 * std::sin(i / 40.0)));
    }
    for (int i = 0; i < 80; ++i) {
        diagonal.emplace_back(10 + i * 3.3, 10 + i * 3.3);
        steep.emplace_back(20 + i * 7.1, 290 - i * i * 0.045);
    }
    for (int i = 0; i < 1500; ++i) {
        zigzag.emplace_back(5 + i * 0.31, i % 2 ? 140.0 : 143.07);  // one code up and down
    }
    return {{"Sine", sine}, {"Diagonal", diagonal}, {"Zigzag", zigzag}, {"Steep", steep}};
}

class CurveRasterStroke : public ::testing::TestWithParam<StrokeCase> {};

TEST_P(CurveRasterStroke, PaintsThePixelsTheToolkitsPenPaints)
{
    const int width = 600, height = 300;
    const std::vector<QPointF>& curve = GetParam().points;
    for (int pen : {2, 3}) {
        QImage stroked(width, height, QImage::Format_ARGB32_Premultiplied);
        stroked.fill(Qt::transparent);
        QPainter painter(&stroked);
        painter.setPen(QPen(QColor(255, 0, 0), pen));
        painter.drawPolyline(curve.data(), static_cast<int>(curve.size()));
        painter.end();
        QImage filled(width, height, QImage::Format_ARGB32_Premultiplied);
        filled.fill(Qt::transparent);
        fill_runs(filled, polyline_runs(curve.data(), static_cast<int>(curve.size()), pen, width, height),
                  qRgb(255, 0, 0));
        int painted = 0, differing = 0;
        for (int r = 0; r < height; ++r) {
            for (int c = 0; c < width; ++c) {
                const bool by_toolkit = qAlpha(stroked.pixel(c, r)) != 0;
                painted += by_toolkit;
                differing += by_toolkit != (qAlpha(filled.pixel(c, r)) != 0);
            }
        }
        ASSERT_GT(painted, 200) << pen;
        EXPECT_LE(differing, painted / 100)
            << "pen " << pen << ": " << differing << " of " << painted << " pixels differ";
    }
}

INSTANTIATE_TEST_SUITE_P(Curves, CurveRasterStroke, ::testing::ValuesIn(stroke_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CurveRaster, FillPaintsOnlyTheRuns)
{
    QImage image(37, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    ColumnRuns runs;
    runs.first_column = 3;
    for (int i = 0; i < 30; ++i) {
        runs.top.push_back(i % 3 == 0 ? 5 : 2 + i % 5);
        runs.bottom.push_back(i % 3 == 0 ? 4 : 10 + i % 7);  // every third column empty
    }
    fill_runs(image, runs, qRgb(34, 139, 34));
    for (int c = 0; c < 37; ++c) {
        for (int r = 0; r < 20; ++r) {
            const int i = c - 3;
            const bool covered = i >= 0 && i < 30 && runs.top[i] <= r && r <= runs.bottom[i];
            ASSERT_EQ(image.pixel(c, r), covered ? qRgb(34, 139, 34) : 0u) << c << " " << r;
        }
    }
}

}  // namespace
