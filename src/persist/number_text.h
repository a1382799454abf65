#pragma once
// How the two files write numbers: always "." and "-", whatever the locale, because
// Qt sets the C library's locale from the environment (printf would follow it).

#include <string>

namespace dc::persist {

// A not-a-number or infinity as a word that no number reader accepts.
// "NaN", "Infinity", "-Infinity"; only called for non-finite values.
std::string non_finite_word(double value);

// "sys.ini": printf's %g with 6 significant digits ("3.6", "2", "1e-05", "0.345679").
std::string settings_number_text(double value);

// Export rows: printf's %.4e ("1.2346e-05", "-1.0000e+00", "0.0000e+00"), correctly
// rounded from the exact double.
std::string export_number_text(double value);

}  // namespace dc::persist
