#include "ui/plot/curve_raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include <QImage>
#include <QPainter>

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
    for (int c = 0; c < 119; ++c) {
        ASSERT_EQ(runs.top[c - runs.first_column], 19) << c;
        ASSERT_EQ(runs.bottom[c - runs.first_column], 480) << c;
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
    const std::vector<QPointF> points = {{-1e9, 5}, {10, 1e30}, {20, -1e30}, {30, inf},
                                         {40, 50}, {1e9, 50}};
    const ColumnRuns runs = polyline_runs(points.data(), 6, 3, 100, 80);
    ASSERT_EQ(runs.first_column, 0);
    ASSERT_EQ(runs.top.size(), 100u);
    EXPECT_EQ(runs.top[15], 0);  // the steep segment crosses the whole height
    EXPECT_EQ(runs.bottom[15], 79);
    EXPECT_EQ(covered_rows(runs, 30), 0);  // next to the infinite point
    EXPECT_EQ(covered_rows(runs, 90), 3);
}

// Against the toolkit's own stroke of the polyline: in every column the runs start and
// end within two rows of the rows that the toolkit paints (its pen lies across the line,
// the square one also reaches along it, which shows on steep parts).
TEST(CurveRaster, FollowsTheToolkitsStroke)
{
    const int width = 600, height = 300;
    std::vector<QPointF> curve;
    double x = 0;
    for (int i = 0; x < width; ++i, x += 0.31) {
        curve.emplace_back(static_cast<float>(x),
                           static_cast<float>(150 + 120 * std::sin(i / 40.0)));
    }
    for (int pen : {2, 3}) {
        QImage stroked(width, height, QImage::Format_ARGB32_Premultiplied);
        stroked.fill(Qt::transparent);
        QPainter painter(&stroked);
        painter.setPen(QPen(QColor(255, 0, 0), pen));
        painter.drawPolyline(curve.data(), static_cast<int>(curve.size()));
        painter.end();
        const ColumnRuns runs =
            polyline_runs(curve.data(), static_cast<int>(curve.size()), pen, width, height);
        for (int c = 2; c < width - 2; ++c) {
            int first = -1, last = -1;
            for (int r = 0; r < height; ++r) {
                if (qAlpha(stroked.pixel(c, r)) != 0) {
                    first = first < 0 ? r : first;
                    last = r;
                }
            }
            ASSERT_GE(first, 0) << c;
            const int i = c - runs.first_column;
            EXPECT_NEAR(runs.top[i], first, 2) << pen << " " << c;
            EXPECT_NEAR(runs.bottom[i], last, 2) << pen << " " << c;
        }
    }
}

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
