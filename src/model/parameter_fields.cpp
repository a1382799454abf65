#include "model/parameter_fields.h"

#include <array>

namespace {

using PS = ProcessState;

constexpr FieldInfo double_field(Field f, const char* name, const char* unit, double PS::*value,
                                 double PS::*snapshot, std::optional<BoxLimits> box)
{
    return {f, name, unit, value, snapshot, nullptr, nullptr, box};
}

constexpr FieldInfo unsigned_field(Field f, const char* name, const char* unit, uint32_t PS::*code,
                                   uint32_t PS::*snapshot)
{
    return {f, name, unit, nullptr, nullptr, code, snapshot, std::nullopt};
}

// The boxes' limits are the window's design: the gains' boxes reach further (4999) than the
// settings load clamps (999), and the box of Weigth and Density start at 0.
const std::array<FieldInfo, Field_Count> fields = {{
    unsigned_field(Field::Select_Graph, "Select_Graph", "bits", &PS::Select_Graph, &PS::Select_Graph_tmp),
    double_field(Field::D_Ext, "D_Ext", "mm", &PS::D_Ext, &PS::D_Ext_Tmp,
                 BoxLimits{2, "0.01", "0.1", "99.99", "1"}),
    double_field(Field::D_Int, "D_Int", "mm", &PS::D_Int, &PS::D_Int_Tmp,
                 BoxLimits{2, "0.01", "0", "99.98", "0.5"}),
    double_field(Field::Speed_Max, "Speed_Max", "m/min", &PS::Speed_Max, &PS::Speed_Max_Tmp,
                 BoxLimits{1, "0.1", "0.1", "500", "80"}),
    unsigned_field(Field::Scale_M, "Scale_M", "factor", &PS::Scale_M, &PS::Scale_M_Tmp),
    double_field(Field::D_Int_Err, "D_Int_Err", "%", &PS::D_Int_Err, &PS::D_Int_Err_Tmp,
                 BoxLimits{1, "0.1", "-25", "25", "0"}),
    double_field(Field::Speed_Max_Err, "Speed_Max_Err", "%", &PS::Speed_Max_Err, &PS::Speed_Max_Err_Tmp,
                 BoxLimits{1, "0.1", "-25", "25", "0"}),
    double_field(Field::Power_Q_Max_Err, "Power_Q_Max_Err", "%", &PS::Power_Q_Max_Err,
                 &PS::Power_Q_Max_Err_Tmp, BoxLimits{1, "0.1", "-25", "25", "0"}),
    double_field(Field::P_Factor, "P_Factor", "", &PS::P_Factor, &PS::P_Factor_Tmp,
                 BoxLimits{0, "1", "0", "4999", "0"}),
    double_field(Field::I_Factor, "I_Factor", "", &PS::I_Factor, &PS::I_Factor_Tmp,
                 BoxLimits{0, "1", "0", "4999", "0"}),
    double_field(Field::D_Factor, "D_Factor", "", &PS::D_Factor, &PS::D_Factor_Tmp,
                 BoxLimits{0, "1", "0", "999", "0"}),
    double_field(Field::Marker, "Marker", "fraction", &PS::Marker, &PS::Marker_Tmp, std::nullopt),
    double_field(Field::Weigth, "Weigth", "kg/h", &PS::Weigth, &PS::Weigth_Tmp,
                 BoxLimits{2, "0.01", "0", "1000", "999"}),
    double_field(Field::Density, "Density", "g/cm^3", &PS::Density, &PS::Density_Tmp,
                 BoxLimits{2, "0.01", "0", "100", "100"}),
    double_field(Field::pid_out_msk, "pid_out_msk", "code units", &PS::pid_out_msk, &PS::pid_out_msk_Tmp,
                 std::nullopt),
    double_field(Field::sumError, "sumError", "mm", &PS::sumError, &PS::sumError_Tmp, std::nullopt),
    double_field(Field::D_Ext_Last, "D_Ext_Last", "mm", &PS::D_Ext_Last, &PS::D_Ext_Last_Tmp, std::nullopt),
}};

}  // namespace

std::span<const FieldInfo, Field_Count> persisted_fields() { return fields; }

const FieldInfo& field_info(Field field) { return fields[static_cast<int>(field)]; }

const FieldInfo* find_field(std::string_view name)
{
    for (const FieldInfo& info : fields) {
        if (name == info.name) {
            return &info;
        }
    }
    return nullptr;
}

double field_value(const ProcessState& state, Field field)
{
    const FieldInfo& info = field_info(field);
    return info.value ? state.*info.value : static_cast<double>(state.*info.code);
}
