#pragma once
// "sys.ini": the 17 persisted parameters of ProcessState, one value per line, read once
// while the window is built and rewritten at exit when a value changed.

#include <QString>

#include <functional>

#include "model/process_state.h"

// The spin boxes that the settings load writes, in the order it writes them.
enum class SettingsBox {
    numericUpDown3,   // D_Ext
    numericUpDown2,   // D_Int
    numericUpDown1,   // Speed_Max
    numericUpDown4,   // D_Int_Err
    numericUpDown7,   // Speed_Max_Err
    numericUpDown6,   // Power_Q_Max_Err
    numericUpDown8,   // P_Factor
    numericUpDown9,   // I_Factor
    numericUpDown10,  // D_Factor
    numericUpDown11,  // Weigth
    numericUpDown12,  // Density
};

// What the load needs from the window. Either hook may be empty; it is then skipped.
struct SettingsLoadHooks {
    // Formats `value` with `format_text` ("{0:F2}" or "{0:F15}") and writes the text into
    // the box like committed typed text; the box's change handler may run (and change
    // the state) before this returns.
    std::function<void(SettingsBox, double value, const char* format_text)> write_box;
    // Shows the full-scale output in m^3/h (textBox3, "{0:F5}").
    std::function<void(double output_m3_per_h)> show_full_scale_output;
    // Whether the create path writes the defaults into a new file. The window does; a
    // program that only reads the settings (the batch studies) must leave the folder alone.
    bool create_missing_file = true;
};

// The whole settings load: read `path` (failure state included), clamp, snapshot and
// write the boxes in order; without a readable file assign the defaults and create the
// file (unless hooks.create_missing_file is false). Then Power_Q_Max and textBox3 on both paths. Never reports anything.
void load_settings(ProcessState& state, const QString& path, const SettingsLoadHooks& hooks);

// The exit step: when any of the 17 fields differs from its snapshot (a NaN always
// differs), rewrite `path` whole. The new content replaces the old file only once it has
// been written completely; on any failure the old file stays as it was. Never reports.
void save_settings_on_exit(const ProcessState& state, const QString& path);
