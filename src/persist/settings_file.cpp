#include "persist/settings_file.h"

#include <QFile>

#include <cmath>

#include "model/derived_values.h"
#include "persist/settings_fields.h"
#include "persist/settings_reader.h"
#include "persist/settings_writer.h"

namespace {

constexpr const char* Two_Decimals = "{0:F2}";
constexpr const char* Fifteen_Decimals = "{0:F15}";

// Below the lower limit -> lower limit; otherwise above the upper limit -> upper limit.
double limited(double value, double lower, double upper)
{
    if (value < lower) {
        return lower;
    }
    if (value > upper) {
        return upper;
    }
    return value;
}

void write_box(const SettingsLoadHooks& hooks, SettingsBox box, double value, const char* format_text)
{
    if (hooks.write_box) {
        hooks.write_box(box, value, format_text);
    }
}

// Clamps one double, takes its snapshot and writes its box. The box's handler may change
// the field after the snapshot; that difference makes the exit step rewrite the file.
void settle(ProcessState& state, double ProcessState::*field, double ProcessState::*snapshot,
            double clamped_value, const SettingsLoadHooks& hooks, SettingsBox box,
            const char* format_text)
{
    state.*field = clamped_value;
    state.*snapshot = clamped_value;
    write_box(hooks, box, state.*field, format_text);
}

// Clamps, snapshots and box writes of the read path, in this order: a box handler that
// runs during a write sees the fields of the rows before it clamped and those after it not.
void clamp_snapshot_and_show(ProcessState& s, const SettingsLoadHooks& hooks)
{
    using B = SettingsBox;
    s.Select_Graph_tmp = s.Select_Graph;  // every bit survives, named or not

    settle(s, &ProcessState::D_Ext, &ProcessState::D_Ext_Tmp, limited(s.D_Ext, 0.1, 200), hooks,
           B::numericUpDown3, Two_Decimals);

    // Measured against D_Ext as its box's handler may have left it.
    double d_int = s.D_Int < 0 ? 0 : s.D_Int;
    if (!(d_int < s.D_Ext)) {
        d_int = s.D_Ext - 0.1;
    }
    settle(s, &ProcessState::D_Int, &ProcessState::D_Int_Tmp, d_int, hooks, B::numericUpDown2,
           Two_Decimals);

    settle(s, &ProcessState::Speed_Max, &ProcessState::Speed_Max_Tmp, limited(s.Speed_Max, 0.1, 500),
           hooks, B::numericUpDown1, Fifteen_Decimals);

    if (s.Scale_M == 0) {
        s.Scale_M = 1;
    } else if (s.Scale_M > 50) {
        s.Scale_M = 50;
    }
    s.Scale_M_Tmp = s.Scale_M;

    settle(s, &ProcessState::D_Int_Err, &ProcessState::D_Int_Err_Tmp, limited(s.D_Int_Err, -25, 25),
           hooks, B::numericUpDown4, Fifteen_Decimals);
    settle(s, &ProcessState::Speed_Max_Err, &ProcessState::Speed_Max_Err_Tmp,
           limited(s.Speed_Max_Err, -25, 25), hooks, B::numericUpDown7, Fifteen_Decimals);
    settle(s, &ProcessState::Power_Q_Max_Err, &ProcessState::Power_Q_Max_Err_Tmp,
           limited(s.Power_Q_Max_Err, -25, 25), hooks, B::numericUpDown6, Fifteen_Decimals);
    settle(s, &ProcessState::P_Factor, &ProcessState::P_Factor_Tmp, limited(s.P_Factor, 0, 999), hooks,
           B::numericUpDown8, Fifteen_Decimals);
    settle(s, &ProcessState::I_Factor, &ProcessState::I_Factor_Tmp, limited(s.I_Factor, 0, 999), hooks,
           B::numericUpDown9, Fifteen_Decimals);
    settle(s, &ProcessState::D_Factor, &ProcessState::D_Factor_Tmp, limited(s.D_Factor, 0, 999), hooks,
           B::numericUpDown10, Fifteen_Decimals);

    if (s.Marker <= 0) {
        s.Marker = 0;
    } else if (s.Marker > 1) {
        s.Marker = 1;
    }
    s.Marker_Tmp = s.Marker;

    settle(s, &ProcessState::Weigth, &ProcessState::Weigth_Tmp, limited(std::fabs(s.Weigth), 0.01, 999.99),
           hooks, B::numericUpDown11, Two_Decimals);
    settle(s, &ProcessState::Density, &ProcessState::Density_Tmp,
           limited(std::fabs(s.Density), 0.01, 999.99), hooks, B::numericUpDown12, Two_Decimals);

    // A carried controller output beyond full scale is not trusted; within it, it keeps its sign.
    if (std::fabs(s.pid_out_msk) > 4095) {
        s.pid_out_msk = 0;
    }
    s.pid_out_msk_Tmp = s.pid_out_msk;
    s.sumError_Tmp = s.sumError;
    s.D_Ext_Last_Tmp = s.D_Ext_Last;
}

void assign_defaults(ProcessState& s)
{
    s.Select_Graph = 0;
    s.D_Ext = 3.6;
    s.D_Int = 2.0;
    s.Speed_Max = 1.0;
    s.Scale_M = 1;
    s.D_Int_Err = 0.0;
    s.Speed_Max_Err = 0.0;
    s.Power_Q_Max_Err = 0.0;
    s.P_Factor = 20.0;
    s.I_Factor = 100.0;
    s.D_Factor = 10.0;
    s.Marker = 0.5;
    s.Weigth = 0.0;
    s.Density = 0.0;
    s.pid_out_msk = 0.0;
    s.sumError = 0.0;
    s.D_Ext_Last = 3.6;
}

bool same_value(uint32_t field, uint32_t snapshot) { return field == snapshot; }

// Numeric equality: +0 equals -0, and a NaN on either side is a difference.
bool same_value(double field, double snapshot) { return field == snapshot; }

bool any_field_changed(const ProcessState& state)
{
    bool changed = false;
    visit_persisted_fields(state, [&changed](const auto& field, const auto& snapshot) {
        changed = changed || !same_value(field, snapshot);
    });
    return changed;
}

}  // namespace

void load_settings(ProcessState& state, const QString& path, const SettingsLoadHooks& hooks)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        // Read path. An unreadable value leaves later fields at 0; the clamps follow anyway.
        read_settings_values(file, state);
        file.close();
        clamp_snapshot_and_show(state, hooks);
    } else {
        // Create path: no snapshots, no box writes. A file that cannot be written is
        // passed over silently.
        assign_defaults(state);
        if (hooks.create_missing_file) {
            replace_file_contents(path, settings_file_text(state));
        }
    }

    // Both paths; overrides whatever the output and density handlers computed above.
    state.Power_Q_Max = full_scale_output_per_hour(state.Weigth, state.Density);
    if (hooks.show_full_scale_output) {
        hooks.show_full_scale_output(state.Power_Q_Max);
    }
    state.Power_Q_Max = state.Power_Q_Max / 60;
}

void save_settings_on_exit(const ProcessState& state, const QString& path)
{
    if (!any_field_changed(state)) {
        return;  // the file is not touched
    }
    replace_file_contents(path, settings_file_text(state));  // a failure is not reported
}
