#pragma once
// The window's settings load and load step without the window, for programs that study the
// model from the command line: they start from exactly the state that the window would
// start its first computation with.

#include <QString>

namespace dc::model {
struct ProcessState;
}

namespace dc::headless {

// The settings load of `path` ("sys.ini" for the window) as the window runs it: each loaded
// value is written into its field's spin box value as the window writes it into the box
// (the box text in the C locale, the box's range and decimals), and a box whose value
// changes runs the field's rule at once, its diameter correction included. The full-scale
// output that the window shows is not kept. Unlike the window, a missing file is not
// created: the defaults are loaded and the folder is left alone.
void headless_settings_load(dc::model::ProcessState& state, const QString& path);

// headless_settings_load followed by the load step's effect on the state (the flags of
// Select_Graph, Mark, the dropped redraw and the computation request).
void load_base_state(dc::model::ProcessState& state, const QString& path);

}  // namespace dc::headless
