#pragma once
// "sys.ini": the 17 persisted parameters of ProcessState, one value per line, read once
// while the window is built and rewritten at exit when a value changed.

#include <QString>

#include <functional>

#include "model/parameter_fields.h"
#include "model/process_state.h"

namespace dc::persist {

// What the load needs from the window. Either hook may be empty; it is then skipped.
struct SettingsLoadHooks {
    // Called on the read path for each of the 17 fields in file order, once the field holds
    // its clamped value and its snapshot is taken. The window shows the value, and what that
    // runs may change the state; the next field is clamped only after this has returned.
    std::function<void(dc::model::Field field, double value)> field_loaded;
    // Shows the full-scale output in m^3/h (textBox3).
    std::function<void(double output_m3_per_h)> show_full_scale_output;
    // Whether the create path writes the defaults into a new file. The window does; a
    // program that only reads the settings (the batch studies) must leave the folder alone.
    bool create_missing_file = true;
};

// The whole settings load: read `path` (failure state included), then clamp, snapshot and
// hand over each field in order; without a readable file assign the defaults and create the
// file (unless hooks.create_missing_file is false). Then Power_Q_Max and textBox3 on both
// paths. Never reports anything, never blocks: a `path` that is not a regular file (a FIFO,
// a socket, a device, a folder) counts as not readable, and it is neither written nor
// replaced, now or by the exit step.
void load_settings(dc::model::ProcessState& state, const QString& path, const SettingsLoadHooks& hooks);

// The exit step: when any of the 17 fields differs from its snapshot (a NaN always
// differs), rewrite `path` whole. The new content replaces the old file only once it has
// been written completely; on any failure the old file stays as it was. Never reports.
void save_settings_on_exit(const dc::model::ProcessState& state, const QString& path);

}  // namespace dc::persist
