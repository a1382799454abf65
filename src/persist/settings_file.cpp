#include "persist/settings_file.h"

#include <QFile>

#include <cassert>
#include <utility>

#include "model/derived_values.h"
#include "persist/regular_file.h"
#include "persist/settings_fields.h"
#include "persist/settings_reader.h"
#include "persist/settings_writer.h"

namespace dc::persist {

using dc::model::FieldInfo;
using dc::model::full_scale_output_per_hour;
using dc::model::load_clamped_value;
using dc::model::per_minute;
using dc::model::persisted_fields;
using dc::model::ProcessState;

namespace {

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
void settle(ProcessState& s, const FieldInfo& info, T clamped_value, const SettingsLoadHooks& hooks)
{
    const auto [value, snapshot] = members(info, clamped_value);
    assert(value != nullptr);  // a field of this type
    s.*value = clamped_value;
    s.*snapshot = clamped_value;
    if (hooks.field_loaded) {
        hooks.field_loaded(info.field, static_cast<double>(s.*value));
    }
}

// Clamps, snapshots and hand-overs of the read path, in file order: whatever a hook runs
// sees the fields of the rows before it clamped and those after it not.
void clamp_snapshot_and_show(ProcessState& s, const SettingsLoadHooks& hooks)
{
    for (const FieldInfo& info : persisted_fields()) {
        const double clamped = load_clamped_value(s, info.field);
        if (info.value != nullptr) {
            settle(s, info, clamped, hooks);
        } else {
            // Within 0..2^32-1 by the field's rule, so the conversion is exact.
            settle(s, info, static_cast<uint32_t>(clamped), hooks);
        }
    }
}

void assign_defaults(ProcessState& s)
{
    for (const FieldInfo& info : persisted_fields()) {
        if (info.value != nullptr) {
            s.*info.value = info.load.default_value;
        } else {
            s.*info.code = static_cast<uint32_t>(info.load.default_value);
        }
    }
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
    state.Power_Q_Max = per_minute(state.Power_Q_Max);
}

void save_settings_on_exit(const ProcessState& state, const QString& path)
{
    if (!any_field_changed(state)) {
        return;  // the file is not touched
    }
    replace_file_contents(path, settings_file_text(state));  // a failure is not reported
}

}  // namespace dc::persist
