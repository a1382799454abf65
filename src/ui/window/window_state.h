#pragma once
// The window's one ProcessState: the handlers, the timer tick and the computation the window
// starts all work on it. Everything below the window takes the state it works on as an argument.

#include "model/process_state.h"

namespace dc::window {

// The window's instance, zero-filled at start but for Redraw_Sign.
dc::model::ProcessState& process_state();

}  // namespace dc::window
