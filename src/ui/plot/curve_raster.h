#pragma once
// Rasterisation of the plot's wide curves. A curve is a polyline whose x only grows, so in
// every pixel column it covers one run of rows: the rows that a square pen of the curve's
// width reaches as it follows the line. Filling these runs writes each covered pixel once;
// stroking the polyline with the toolkit's pen costs tens of milliseconds for a curve that
// jumps across the band at every element (an oscillating response), this about one.

#include <cstdint>
#include <vector>

#include <QPointF>
#include <QRgb>

class QImage;

struct ColumnRuns {
    int first_column = 0;
    std::vector<int> top;     // first covered row of each column
    std::vector<int> bottom;  // last covered row; below top when the column is empty
};

// Pixel (c, r) is covered when a point (x, y) of the polyline lies in the pen's square
// around its centre: c + 0.5 - w/2 <= x < c + 0.5 + w/2 and r + 0.5 - w/2 <= y < r + 0.5 + w/2. Segments with an end that is not finite are left out, so the
// line breaks there. `points` are bitmap coordinates with non-decreasing x.
ColumnRuns polyline_runs(const QPointF* points, int count, double pen_width, int width,
                         int height);

// Paints the covered pixels of an ARGB32 (premultiplied) image in one opaque colour.
void fill_runs(QImage& image, const ColumnRuns& runs, QRgb colour);
