#pragma once
// The window's fonts. The controls ask for the faces they were designed with; where
// those are missing, metric-compatible free faces stand in, and a face with Chinese
// glyphs backs every one of them for the Chinese texts.

#include <QFont>

// Registers the stand-in faces once per process; safe to call again.
void install_font_substitutes();

QFont window_font(const char* family, double point_size, bool bold);
