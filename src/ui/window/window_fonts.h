#pragma once
// The window's fonts. The controls ask for the faces they were designed with; where
// those are missing, free faces stand in, and a face with Chinese glyphs backs every one
// of them for the Chinese texts.

#include <QFont>

namespace dc::window {

// Registers the stand-in faces once per process; safe to call again.
void install_font_substitutes();

// The face `family` as the window was designed with it. A stand-in for a monospaced design
// face is stretched to the design face's advance width, so that texts keep their designed
// widths and controls sized to their text stay clear of their neighbours.
QFont window_font(const char* family, double point_size, bool bold);

}  // namespace dc::window
