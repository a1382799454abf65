#pragma once
// Size bounds and start position of the window from the frame that the window manager
// puts around it: the bounds are outer sizes, frame included, while the toolkit bounds
// the client area.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace dc::window {

// The client size that makes the outer size `outer` with `frame` around it.
QSize client_size_for(QSize outer, QMargins frame);

// The outer top-left corner of a window of outer size `outer` on the screen area
// `available`: centred where the window fits; where it does not, as near to the centre as
// keeps its top-left corner, and with it the title bar and the top-left controls, on the
// area.
QPoint outer_top_left(QRect available, QSize outer);

}  // namespace dc::window
