#pragma once
// Text for a terminal of a given width, for the help of the command line.

#include <cstddef>
#include <string>

namespace dc::cli {

// `text` broken at blanks into lines of at most `width` columns (a longer word stands
// alone). Its own line ends stay. A broken line goes on at its own indent plus two, a
// numbered one ("  1. ...") under its text.
std::string wrapped(const std::string& text, size_t width);

}  // namespace dc::cli
