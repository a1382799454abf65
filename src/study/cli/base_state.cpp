#include "study/cli/base_state.h"

#include <QLocale>
#include <QString>

#include <array>
#include <optional>

#include "model/parameter_edit.h"
#include "model/parameter_fields.h"
#include "persist/settings_file.h"
#include "study/field_values.h"
#include "ui/format/box_value.h"
#include "ui/format/number_format.h"

namespace {

Field field_of(SettingsBox box)
{
    switch (box) {
    case SettingsBox::numericUpDown3: return Field::D_Ext;
    case SettingsBox::numericUpDown2: return Field::D_Int;
    case SettingsBox::numericUpDown1: return Field::Speed_Max;
    case SettingsBox::numericUpDown4: return Field::D_Int_Err;
    case SettingsBox::numericUpDown7: return Field::Speed_Max_Err;
    case SettingsBox::numericUpDown6: return Field::Power_Q_Max_Err;
    case SettingsBox::numericUpDown8: return Field::P_Factor;
    case SettingsBox::numericUpDown9: return Field::I_Factor;
    case SettingsBox::numericUpDown10: return Field::D_Factor;
    case SettingsBox::numericUpDown11: return Field::Weigth;
    case SettingsBox::numericUpDown12: return Field::Density;
    }
    return Field::D_Ext;
}

}  // namespace

std::unique_ptr<ProcessState> load_base_state(const std::string& path)
{
    auto ps = std::make_unique<ProcessState>();  // as at process start: zero, Redraw_Sign set
    // The window's spin boxes as values, at their values at creation. The text goes out and
    // back in one locale, so the classic one gives what any locale gives the window.
    std::array<std::optional<BoxValue>, Field_Count> boxes;
    for (const FieldInfo& info : persisted_fields()) {
        if (info.box) {
            boxes[static_cast<int>(info.field)].emplace(*info.box);
        }
    }
    const QLocale locale = QLocale::c();
    const NumberLocale number_locale_c = number_locale(locale);
    auto text_of = [&](const char* format_text, double value) {
        return QString::fromStdString(render_number(format_text, value, number_locale_c));
    };

    SettingsLoadHooks hooks;
    hooks.create_missing_file = false;
    hooks.write_box = [&](SettingsBox settings_box, double value, const char* format_text) {
        const Field field = field_of(settings_box);
        BoxValue& box = *boxes[static_cast<int>(field)];
        if (!box.assign_text(text_of(format_text, value), locale)) {
            return;  // the box's value stayed: no handler runs
        }
        const BoxEditEffect effect = apply_box_value(*ps, field, box.as_double());
        if (effect.corrected) {
            // The window writes the corrected value back into the box; that echo is ignored.
            box.assign_text(text_of("{0:F2}", *effect.corrected), locale);
        }
    };
    load_settings(*ps, QString::fromStdString(path), hooks);
    apply_load_step(*ps);
    return ps;
}

std::string apply_override(ProcessState& ps, std::string_view field, std::string_view value)
{
    const FieldInfo* info = find_field(field);
    if (info == nullptr) {
        return "unknown field '" + std::string(field) +
               "'; the fields are those of the settings file: Select_Graph, D_Ext, D_Int, Speed_Max, Scale_M, "
               "D_Int_Err, Speed_Max_Err, Power_Q_Max_Err, P_Factor, I_Factor, D_Factor, Marker, Weigth, Density, "
               "pid_out_msk, sumError, D_Ext_Last";
    }
    const auto parsed = parse_field_value(info->field, value);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        return *error;
    }
    apply_field_value(ps, info->field, std::get<double>(parsed));
    return {};
}
