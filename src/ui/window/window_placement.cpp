/*
 * Start geometry of a window from plain sizes and rectangles, with no state kept between calls.
 */
#include "ui/window/window_placement.h"

#include <algorithm>

namespace dc::window {

QSize client_size_for(QSize outer, QMargins frame) { return outer.shrunkBy(frame); }

QPoint outer_top_left(QRect available, QSize outer)
{
    const int x = available.left() + (available.width() - outer.width()) / 2;
    const int y = available.top() + (available.height() - outer.height()) / 2;
    // An outer width of 1200 on an area 1000 wide from 0 centres at -100; the clamp makes it 0.
    return {std::max(x, available.left()), std::max(y, available.top())};
}

}  // namespace dc::window
