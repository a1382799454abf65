#include "ui/headless/headless_settings_load.h"

#include <array>
#include <optional>

#include <QLocale>

#include "model/parameter_edit.h"
#include "model/parameter_fields.h"
#include "model/process_state.h"
#include "persist/settings_file.h"
#include "ui/format/box_texts.h"
#include "ui/format/box_value.h"

namespace dc::headless {

using dc::format::BoxValue;
using dc::format::corrected_diameter_text;
using dc::format::loaded_box_text;

using dc::persist::load_settings;
using dc::persist::SettingsLoadHooks;

using dc::model::apply_box_value;
using dc::model::apply_load_step;
using dc::model::BoxEditEffect;
using dc::model::Field;
using dc::model::Field_Count;
using dc::model::FieldInfo;
using dc::model::persisted_fields;
using dc::model::ProcessState;

namespace {

// The values of the window's spin boxes, by field, at their values at creation.
class FieldBoxes {
public:
    FieldBoxes()
    {
        for (const FieldInfo& info : persisted_fields()) {
            if (info.box) {
                boxes_[static_cast<std::size_t>(info.field)].emplace(*info.box);
            }
        }
    }

    BoxValue* of(Field field)
    {
        std::optional<BoxValue>& box = boxes_[static_cast<std::size_t>(field)];
        return box ? &*box : nullptr;
    }

private:
    std::array<std::optional<BoxValue>, Field_Count> boxes_;
};

}  // namespace

void headless_settings_load(ProcessState& state, const QString& path)
{
    // The digits come out the same in every locale; the window uses the operator's.
    const QLocale locale = QLocale::c();
    FieldBoxes boxes;
    SettingsLoadHooks hooks;
    hooks.create_missing_file = false;  // a study reads the settings; it never creates them
    hooks.field_loaded = [&](Field field, double value) {
        BoxValue* box = boxes.of(field);
        if (box == nullptr || !box->assign_text(loaded_box_text(field, value, locale), locale)) {
            return;  // no box, or its value stays: no handler runs
        }
        const BoxEditEffect effect = apply_box_value(state, field, box->as_double());
        if (effect.corrected) {
            // The box shows the corrected value; the handler ignores the change this makes.
            box->assign_text(corrected_diameter_text(*effect.corrected, locale), locale);
        }
    };
    load_settings(state, path, hooks);
}

void load_base_state(ProcessState& state, const QString& path)
{
    headless_settings_load(state, path);
    apply_load_step(state);
}

}  // namespace dc::headless
