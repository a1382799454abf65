#pragma once
// The named colours of the plot and the readout. The same quantity keeps its colour
// everywhere: extruder output Q DarkRed, line speed V ForestGreen.

#include <QColor>

namespace plot_colors {
inline const QColor Blue{0, 0, 255};
inline const QColor DarkBlue{0, 0, 139};
inline const QColor Red{255, 0, 0};
inline const QColor Green{0, 128, 0};
inline const QColor ForestGreen{34, 139, 34};
inline const QColor DarkRed{139, 0, 0};
inline const QColor Salmon{250, 128, 114};
}  // namespace plot_colors
