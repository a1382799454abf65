/*
 * Values go in list order, so a field given twice is applied twice, the later value last.
 */
#include "tune/field_value.h"

#include "model/parameter_edit.h"

void apply_point_settings(ProcessState& ps, std::span<const FieldValue> values)
{
    for (const FieldValue& v : values) {
        apply_box_value(ps, v.field, v.value);
    }
}
