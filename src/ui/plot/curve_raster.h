#pragma once
// Rasterisation of the plot's wide curves. A curve is a polyline whose x only grows, so in
// every pixel column it covers one run of rows: the rows that the toolkit's pen of the
// curve's width paints as it strokes the line. Filling these runs writes each covered
// pixel once; stroking the polyline with the toolkit's pen costs tens of milliseconds for
// a curve that jumps across the band at every element (an oscillating response), this
// about one.

#include <cstdint>
#include <vector>

#include <QPointF>
#include <QRgb>

class QImage;

namespace dc::plot {

struct ColumnRuns {
    int first_column = 0;
    std::vector<int> top;     // first covered row of each column
    std::vector<int> bottom;  // last covered row; below top when the column is empty
};

// Pixel (c, r) is covered when its centre (c + 0.5, r + 0.5) lies in the stroke of a pen of
// width w: every segment widened by w/2 to both sides across its direction, the joints
// filled as by a bevel join, and square caps where the line begins and ends. The width is
// thus measured across the line, as the toolkit's pen does, also on sloping parts. Segments
// with an end that is not finite are left out, so the line breaks there. `points` are
// bitmap coordinates with non-decreasing x.
ColumnRuns polyline_runs(const QPointF* points, int count, double pen_width, int width, int height);

// Paints the covered pixels of an ARGB32 (premultiplied) image in one opaque colour.
void fill_runs(QImage& image, const ColumnRuns& runs, QRgb colour);

}  // namespace dc::plot
