#include "persist/settings_file.h"

#include <QFile>

#include <cassert>
#include <cmath>
#include <utility>

#include "model/derived_values.h"
#include "persist/regular_file.h"
#include "persist/settings_fields.h"
#include "persist/settings_reader.h"
#include "persist/settings_writer.h"

namespace {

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

// The field's value and snapshot members, of the field's own type.
std::pair<double ProcessState::*, double ProcessState::*> members(const FieldInfo& info, double)
{
    return {info.value, info.snapshot};
}

std::pair<uint32_t ProcessState::*, uint32_t ProcessState::*> members(const FieldInfo& info, uint32_t)
{
    return {info.code, info.code_snapshot};
}

// Stores the clamped value of one field, takes its snapshot and hands it over. What the
// hook runs may change the field after the snapshot; that difference makes the exit step
// rewrite the file.
template <typename T>
void settle(ProcessState& s, Field field, T clamped_value, const SettingsLoadHooks& hooks)
{
    const auto [value, snapshot] = members(field_info(field), clamped_value);
    assert(value != nullptr);  // a field of this type
    s.*value = clamped_value;
    s.*snapshot = clamped_value;
    if (hooks.field_loaded) {
        hooks.field_loaded(field, static_cast<double>(s.*value));
    }
}

uint32_t limited_zoom(uint32_t zoom)
{
    if (zoom == 0) {
        return 1;
    }
    return zoom > 50 ? 50 : zoom;
}

double limited_marker(double marker)
{
    if (marker <= 0) {
        return 0;
    }
    return marker > 1 ? 1 : marker;
}

// Clamps, snapshots and hand-overs of the read path, in this order: whatever a hook runs
// sees the fields of the rows before it clamped and those after it not.
void clamp_snapshot_and_show(ProcessState& s, const SettingsLoadHooks& hooks)
{
    settle(s, Field::Select_Graph, s.Select_Graph, hooks);  // every bit survives, named or not
    settle(s, Field::D_Ext, limited(s.D_Ext, 0.1, 200), hooks);
    // Measured against D_Ext as the hook may have left it.
    double d_int = s.D_Int < 0 ? 0 : s.D_Int;
    if (!(d_int < s.D_Ext)) {
        d_int = s.D_Ext - 0.1;
    }
    settle(s, Field::D_Int, d_int, hooks);
    settle(s, Field::Speed_Max, limited(s.Speed_Max, 0.1, 500), hooks);
    settle(s, Field::Scale_M, limited_zoom(s.Scale_M), hooks);
    settle(s, Field::D_Int_Err, limited(s.D_Int_Err, -25, 25), hooks);
    settle(s, Field::Speed_Max_Err, limited(s.Speed_Max_Err, -25, 25), hooks);
    settle(s, Field::Power_Q_Max_Err, limited(s.Power_Q_Max_Err, -25, 25), hooks);
    settle(s, Field::P_Factor, limited(s.P_Factor, 0, 999), hooks);
    settle(s, Field::I_Factor, limited(s.I_Factor, 0, 999), hooks);
    settle(s, Field::D_Factor, limited(s.D_Factor, 0, 999), hooks);
    settle(s, Field::Marker, limited_marker(s.Marker), hooks);
    settle(s, Field::Weigth, limited(std::fabs(s.Weigth), 0.01, 999.99), hooks);
    settle(s, Field::Density, limited(std::fabs(s.Density), 0.01, 999.99), hooks);
    // A carried controller output beyond full scale is not trusted; within it, it keeps its sign.
    settle(s, Field::pid_out_msk, std::fabs(s.pid_out_msk) > 4095 ? 0.0 : s.pid_out_msk, hooks);
    settle(s, Field::sumError, s.sumError, hooks);
    settle(s, Field::D_Ext_Last, s.D_Ext_Last, hooks);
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
    QFile file;
    switch (open_regular_file_for_reading(file, path)) {
    case ReadOpening::Opened:
        // Read path. An unreadable value leaves later fields at 0; the clamps follow anyway.
        read_settings_values(file, state);
        file.close();
        clamp_snapshot_and_show(state, hooks);
        break;
    case ReadOpening::NotOpened:
        // Create path: no snapshots, no box writes. A file that cannot be written is
        // passed over silently.
        assign_defaults(state);
        if (hooks.create_missing_file) {
            replace_file_contents(path, settings_file_text(state));
        }
        break;
    case ReadOpening::NotRegularFile:
        // Not readable, and not to be replaced: the defaults, and nothing is written,
        // neither now nor at exit.
        assign_defaults(state);
        break;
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
