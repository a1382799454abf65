#pragma once
// The named colours of the window and the plot, with their standard values. The same
// quantity keeps its colour everywhere: extruder output Q DarkRed, line speed V ForestGreen.

#include <QColor>

namespace dc::plot {

namespace named_colour {
inline const QColor Red{255, 0, 0};
inline const QColor DarkRed{139, 0, 0};
inline const QColor ForestGreen{34, 139, 34};
inline const QColor Green{0, 128, 0};
inline const QColor Blue{0, 0, 255};
inline const QColor DarkBlue{0, 0, 139};
inline const QColor Salmon{250, 128, 114};
inline const QColor Black{0, 0, 0};
}  // namespace named_colour

}  // namespace dc::plot
