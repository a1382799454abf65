#include "ui/plot/curve_raster.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QImage>

namespace dc::plot {

namespace {

bool is_finite(const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

// A pixel index from a double that may lie far outside the bitmap.
int clamped_index(double v, int limit)
{
    return static_cast<int>(std::clamp(v, -1.0, static_cast<double>(limit)));
}

// The vertical extent of the stroke at every column centre, gathered from its convex pieces.
class ColumnExtents {
public:
    explicit ColumnExtents(int width)
        : low_(width, std::numeric_limits<double>::infinity()),
          high_(width, -std::numeric_limits<double>::infinity())
    {
    }

    // A convex polygon reaches column c when the vertical through c + 0.5 crosses it; the
    // crossing's ends come from the edges that span that x (left end open, right end closed,
    // so that a pen of width w covers w columns of an upright line).
    void add(const QPointF (&corners)[4])
    {
        struct Edge {
            double left, right;  // x range
            double x, y, slope;  // a point and the slope
        };
        Edge edges[4];
        int count = 0;
        double min_x = corners[0].x();
        double max_x = min_x;
        for (int i = 0; i < 4; ++i) {
            const QPointF& a = corners[i];
            const QPointF& b = corners[(i + 1) % 4];
            min_x = std::min(min_x, a.x());
            max_x = std::max(max_x, a.x());
            if (a.x() != b.x()) {  // an upright edge adds nothing its neighbours do not
                edges[count++] = {std::min(a.x(), b.x()), std::max(a.x(), b.x()), a.x(), a.y(),
                                  (b.y() - a.y()) / (b.x() - a.x())};
            }
        }
        const int width = static_cast<int>(low_.size());
        const int first = std::max(0, clamped_index(std::floor(min_x - 0.5) + 1, width));
        const int last = std::min(width - 1, clamped_index(std::floor(max_x - 0.5), width));
        for (int column = first; column <= last; ++column) {
            const double x = column + 0.5;
            double low = low_[column];
            double high = high_[column];
            for (int i = 0; i < count; ++i) {
                const Edge& e = edges[i];
                if (e.left < x && x <= e.right) {
                    const double y = e.y + e.slope * (x - e.x);
                    low = std::min(low, y);
                    high = std::max(high, y);
                }
            }
            low_[column] = low;
            high_[column] = high;
        }
    }

    // Rows whose centre r + 0.5 lies in (low, high] of each column.
    ColumnRuns runs(int height) const
    {
        ColumnRuns runs;
        const int width = static_cast<int>(low_.size());
        int first = 0;
        while (first < width && !(low_[first] <= high_[first])) {
            ++first;
        }
        int last = width - 1;
        while (last >= first && !(low_[last] <= high_[last])) {
            --last;
        }
        if (first > last) {
            return runs;
        }
        runs.first_column = first;
        runs.top.assign(last - first + 1, 0);
        runs.bottom.assign(last - first + 1, -1);
        for (int column = first; column <= last; ++column) {
            if (!(low_[column] <= high_[column])) {
                continue;
            }
            runs.top[column - first] = std::max(0, clamped_index(std::floor(low_[column] - 0.5) + 1, height));
            runs.bottom[column - first] =
                std::min(height - 1, clamped_index(std::floor(high_[column] - 0.5), height));
        }
        return runs;
    }

private:
    std::vector<double> low_;
    std::vector<double> high_;
};

}  // namespace

ColumnRuns polyline_runs(const QPointF* points, int count, double pen_width, int width, int height)
{
    if (count < 2 || width <= 0 || height <= 0) {
        return {};
    }
    const double half = pen_width / 2;
    ColumnExtents extents(width);
    bool joined = false;  // the previous segment was drawn and ends where this one starts
    QPointF previous_normal;
    for (int s = 0; s + 1 < count; ++s) {
        const QPointF& p0 = points[s];
        const QPointF& p1 = points[s + 1];
        if (!is_finite(p0) || !is_finite(p1)) {
            joined = false;
            continue;
        }
        const double dx = p1.x() - p0.x();
        const double dy = p1.y() - p0.y();
        const double length = std::sqrt(dx * dx + dy * dy);
        if (!(length > 0) || !std::isfinite(length)) {
            continue;
        }
        // Half the pen along the segment and across it.
        const QPointF along = (p1 - p0) * (half / length);
        const QPointF across(-along.y(), along.x());
        // Square caps where a run of finite points begins and ends, as the toolkit's pen.
        const bool last_of_run = s + 2 >= count || !is_finite(points[s + 2]);
        const QPointF start = joined ? p0 : p0 - along;
        const QPointF end = last_of_run ? p1 + along : p1;
        extents.add({start + across, end + across, end - across, start - across});
        if (joined) {
            // The joint: the gap between the two segments' ends, as a bevel join fills it.
            extents.add({p0 + previous_normal, p0 + across, p0 - previous_normal, p0 - across});
        }
        previous_normal = across;
        joined = true;
    }
    return extents.runs(height);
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
            QRgb* const line = reinterpret_cast<QRgb*>(bits + row * bytes_per_line) + runs.first_column;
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

}  // namespace dc::plot
