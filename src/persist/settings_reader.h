#pragma once
// Reading "sys.ini" as whitespace-separated formatted input with a failure state.

#include <QIODevice>

#include <cstddef>

#include "model/process_state.h"

namespace dc::persist {

// The longest value text that is read as a number. Every double can be written exactly in
// fewer characters (the smallest subnormal in fixed notation takes about 1,080); a longer
// text is unreadable, and the reader keeps no more than this much of it in memory.
constexpr std::size_t Longest_Value_Text = 4096;

// Reads the 17 persisted values in file order. White space (blanks, tabs, line ends)
// before a value is skipped, so the division into lines does not matter. The unsigned
// fields take an unsigned decimal integer (optional "+"), the doubles a decimal number
// (optional sign, digits, optional "." fraction, optional exponent); a value ends at the
// first character that cannot continue it. The first value that cannot be read (end of
// file, no number there, a word such as NaN or inf, an exponent without digits as in "1e",
// a minus before an unsigned value, a number too large for its type, a value text longer
// than Longest_Value_Text) sets its field to 0, and no later field is touched.
// Returns how many values were read, 17 when all were.
int read_settings_values(QIODevice& file, dc::model::ProcessState& state);

}  // namespace dc::persist
