#include "ui/plot/curve_raster.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QImage>

namespace {

bool is_finite(const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

// A pixel index from a double that may lie far outside the bitmap.
int clamped_index(double v, int limit)
{
    return static_cast<int>(std::clamp(v, -1.0, static_cast<double>(limit)));
}

// y of the segment p0-p1 at x (x within the segment's x range).
double y_at(const QPointF& p0, const QPointF& p1, double x)
{
    const double dx = p1.x() - p0.x();
    if (dx <= 0) {
        return p0.y();
    }
    return p0.y() + (p1.y() - p0.y()) * ((x - p0.x()) / dx);
}

}  // namespace

ColumnRuns polyline_runs(const QPointF* points, int count, double pen_width, int width,
                         int height)
{
    ColumnRuns runs;
    if (count < 2 || width <= 0 || height <= 0) {
        return runs;
    }
    const double half = pen_width / 2;
    const double first_x = points[0].x();
    const double last_x = points[count - 1].x();
    // Column c is reached by the points with c + 0.5 - half <= x < c + 0.5 + half.
    const int first_column =
        std::max(0, clamped_index(std::floor(first_x - half - 0.5) + 1, width));
    const int last_column =
        std::min(width - 1, clamped_index(std::floor(last_x + half - 0.5), width));
    if (first_column > last_column) {
        return runs;
    }
    runs.first_column = first_column;
    runs.top.assign(last_column - first_column + 1, 0);
    runs.bottom.assign(last_column - first_column + 1, -1);

    int first_segment = 0;  // no segment before it reaches the current column's window
    for (int column = first_column; column <= last_column; ++column) {
        const double left = column + 0.5 - half;
        const double right = column + 0.5 + half;
        while (first_segment + 1 < count && points[first_segment + 1].x() < left) {
            ++first_segment;
        }
        double low = std::numeric_limits<double>::infinity();
        double high = -std::numeric_limits<double>::infinity();
        for (int s = first_segment; s + 1 < count && points[s].x() < right; ++s) {
            const QPointF& p0 = points[s];
            const QPointF& p1 = points[s + 1];
            if (!is_finite(p0) || !is_finite(p1)) {
                continue;
            }
            const double x0 = std::max(left, p0.x());
            const double x1 = std::min(right, p1.x());
            if (x0 > x1) {
                continue;
            }
            // A segment is straight: its extremes in the window lie at the window's edges.
            const double y0 = p1.x() > p0.x() ? y_at(p0, p1, x0) : std::min(p0.y(), p1.y());
            const double y1 = p1.x() > p0.x() ? y_at(p0, p1, x1) : std::max(p0.y(), p1.y());
            low = std::min({low, y0, y1});
            high = std::max({high, y0, y1});
        }
        if (low > high) {
            continue;
        }
        // Rows whose centre r + 0.5 lies in (low - half, high + half]: a pen of width w
        // covers w rows of a level line.
        const int top = std::max(0, clamped_index(std::floor(low - half - 0.5) + 1, height));
        const int bottom =
            std::min(height - 1, clamped_index(std::floor(high + half - 0.5), height));
        runs.top[column - first_column] = top;
        runs.bottom[column - first_column] = bottom;
    }
    return runs;
}

void fill_runs(QImage& image, const ColumnRuns& runs, QRgb colour)
{
    const QRgb pixel = qPremultiply(colour);
    uchar* const bits = image.bits();
    const qsizetype bytes_per_line = image.bytesPerLine();
    const int columns = static_cast<int>(runs.top.size());
    // Blocks of columns one cache line wide, filled row by row. Rows that every column of
    // a block covers (most rows of a curve that jumps across the band) are filled whole.
    constexpr int Block = 16;
    for (int block = 0; block < columns; block += Block) {
        const int end = std::min(columns, block + Block);
        int top = std::numeric_limits<int>::max();
        int bottom = -1;
        int core_top = 0;
        int core_bottom = std::numeric_limits<int>::max();
        for (int i = block; i < end; ++i) {
            core_top = std::max(core_top, runs.top[i]);
            core_bottom = std::min(core_bottom, runs.bottom[i]);  // an empty column: no core
            if (runs.bottom[i] >= runs.top[i]) {
                top = std::min(top, runs.top[i]);
                bottom = std::max(bottom, runs.bottom[i]);
            }
        }
        for (int row = top; row <= bottom; ++row) {
            QRgb* const line =
                reinterpret_cast<QRgb*>(bits + row * bytes_per_line) + runs.first_column;
            if (core_top <= row && row <= core_bottom) {
                std::fill(line + block, line + end, pixel);
                continue;
            }
            for (int i = block; i < end; ++i) {
                if (runs.top[i] <= row && row <= runs.bottom[i]) {
                    line[i] = pixel;
                }
            }
        }
    }
}
