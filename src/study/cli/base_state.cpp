#include "study/cli/base_state.h"

#include <QString>

#include "model/parameter_fields.h"
#include "study/field_values.h"
#include "ui/headless/headless_settings_load.h"

std::unique_ptr<ProcessState> load_study_base_state(const std::string& path)
{
    auto ps = std::make_unique<ProcessState>();  // as at process start: zero, Redraw_Sign set
    load_base_state(*ps, QString::fromStdString(path));
    return ps;
}

std::string apply_override(ProcessState& ps, std::string_view field, std::string_view value)
{
    const FieldInfo* info = find_field(field);
    if (info == nullptr) {
        std::string message =
            "unknown field '" + std::string(field) + "'; the fields are those of the settings file:";
        for (const FieldInfo& known : persisted_fields()) {
            message += std::string(" ") + known.name + (known.field == Field::D_Ext_Last ? "" : ",");
        }
        return message;
    }
    const auto parsed = parse_field_value(info->field, value);
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        return *error;
    }
    apply_field_value(ps, info->field, std::get<double>(parsed));
    return {};
}
