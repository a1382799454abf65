#include "ui/window/window_state.h"

namespace dc::window {

using dc::model::ProcessState;

namespace {
// Static storage: zero-filled before anything runs; the member initialisers set Redraw_Sign.
ProcessState the_process_state;
}  // namespace

ProcessState& process_state() { return the_process_state; }

}  // namespace dc::window
