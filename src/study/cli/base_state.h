#pragma once
// The state every study starts from: the settings file loaded with the window's own load
// rules and load step, then fields overridden as if typed into the window.

#include <memory>
#include <string>
#include <string_view>

#include "model/process_state.h"

namespace dc::cli {

// Loads `path` like the window at start-up (clamps, failure state, the boxes' limits and
// handlers, Power_Q_Max, then the load step: check boxes, Mark). A missing or unreadable
// file gives the defaults of the create path; the file is never created or written. A pipe
// or a character device is read to its end, its bytes loaded by the same rules.
std::unique_ptr<dc::model::ProcessState> load_study_base_state(const std::string& path);

// Sets the field named `field` to the value in `value` through the rules of the window's
// control of that field. Returns "" or a message that names the field and its range.
std::string apply_override(dc::model::ProcessState& ps, std::string_view field, std::string_view value);

}  // namespace dc::cli
