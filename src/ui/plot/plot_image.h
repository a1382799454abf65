#pragma once
// The picture of the plot surface: border, grid, cursor line and the seven elements,
// drawn into a new transparent bitmap of the plot's size (w2_tmp x h2_tmp).

#include <cstdint>

#include <QImage>
#include <QPolygonF>

namespace dc::model {
struct ProcessState;
}

namespace dc::plot {

// Pixels per array index at a zoom: (width / 4095) x Scale_M, divided first.
double index_step(int32_t width, uint32_t scale_m);

// Grid spacing in pixels: a tenth of the height, but at least 1 so that the grid
// of a very low plot still ends.
uint32_t grid_step(int32_t height);

// Points of one curve before the flip: element i at x = the i-fold sum of step, for as
// long as x < width, and y = (values[i] - minimum) x ((height - 20) - 50) / span + 50.
// Both coordinates are single-precision values. Never reads past element 4095.
QPolygonF curve_points(const double* values, double span, double minimum, int32_t width, int32_t height,
                       double step);

// The set ramp's values: element i holds i.
const double* set_ramp_values();

// The cursor where the load step puts it, over the operating point of a plot of this size:
// x = width x Marker truncated, y = half the height. The first cursor line and readout refer
// to it; a picture of the results puts it there too.
void place_cursor_at_operating_point(dc::model::ProcessState& ps, int32_t width, int32_t height);

// Draws the whole picture from the stored plot ranges; w2_tmp and h2_tmp must be > 0.
QImage render_plot(const dc::model::ProcessState& ps);

}  // namespace dc::plot
