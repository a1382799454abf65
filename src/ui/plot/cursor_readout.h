#pragma once
// The readout of the values under the cursor and the window texts that follow the mode
// and the language.

#include <cstdint>

#include "ui/plot/redraw_result.h"

namespace dc::model {
struct ProcessState;
}

namespace dc::plot {

// The code under the cursor. `raw` follows the cursor also beyond the plot's edges (it
// decides Sign_Move, so a pick there is refused); `index` is raw limited to 0..4095, the
// element the readout shows.
struct CursorCode {
    int32_t raw;
    int32_t index;
};
CursorCode code_under_cursor(const dc::model::ProcessState& ps);

// The floating labels, the status labels, the captions and textBox1 for the last cursor
// position; updates shift_x, shift_y and Sign_Move and clears i_mouse. Needs w2_tmp and
// h2_tmp > 0.
ReadoutTexts cursor_readout(dc::model::ProcessState& ps);

}  // namespace dc::plot
