#include "model/parameter_fields.h"

#include <array>
#include <cmath>
#include <limits>

namespace dc::model {

namespace {

using PS = ProcessState;

constexpr FieldInfo double_field(Field f, const char* name, const char* unit, double PS::*value,
                                 double PS::*snapshot, LoadRule load, std::optional<BoxLimits> box)
{
    return {f, name, unit, value, snapshot, nullptr, nullptr, load, box};
}

constexpr FieldInfo unsigned_field(Field f, const char* name, const char* unit, uint32_t PS::*code,
                                   uint32_t PS::*snapshot, LoadRule load)
{
    return {f, name, unit, nullptr, nullptr, code, snapshot, load, std::nullopt};
}

using C = LoadClamp;
constexpr double Unsigned_Maximum = std::numeric_limits<uint32_t>::max();
// sumError and D_Ext_Last: the load keeps any number; a study accepts any it can write back.
constexpr LoadRule any_number(double default_value) { return {C::None, -1e300, 1e300, default_value}; }
constexpr LoadRule Deviation = {C::Range, -25, 25, 0};

// The load's ranges are not the boxes': the load keeps D_Ext up to 200 (the box 99.99), the
// gains up to 999 (the boxes of P_Factor and I_Factor 4999) and Density up to 999.99 (the
// box 100), and the boxes of Weigth and Density start at 0. A box's initial value is what
// it shows until the load writes into it; a default is what the state takes without a file.
const std::array<FieldInfo, Field_Count> fields = {{
    unsigned_field(Field::Select_Graph, "Select_Graph", "bits", &PS::Select_Graph, &PS::Select_Graph_tmp,
                   {C::None, 0, Unsigned_Maximum, 0}),
    double_field(Field::D_Ext, "D_Ext", "mm", &PS::D_Ext, &PS::D_Ext_Tmp, {C::Range, 0.1, 200, 3.6},
                 BoxLimits{2, "0.01", "0.1", "99.99", "1"}),
    double_field(Field::D_Int, "D_Int", "mm", &PS::D_Int, &PS::D_Int_Tmp,
                 {C::BelowOuter, 0, 0 /* unused */, 2.0}, BoxLimits{2, "0.01", "0", "99.98", "0.5"}),
    double_field(Field::Speed_Max, "Speed_Max", "m/min", &PS::Speed_Max, &PS::Speed_Max_Tmp,
                 {C::Range, 0.1, 500, 1.0}, BoxLimits{1, "0.1", "0.1", "500", "80"}),
    unsigned_field(Field::Scale_M, "Scale_M", "factor", &PS::Scale_M, &PS::Scale_M_Tmp,
                   {C::Range, Smallest_Zoom, Largest_Zoom, 1}),
    double_field(Field::D_Int_Err, "D_Int_Err", "%", &PS::D_Int_Err, &PS::D_Int_Err_Tmp, Deviation,
                 BoxLimits{1, "0.1", "-25", "25", "0"}),
    double_field(Field::Speed_Max_Err, "Speed_Max_Err", "%", &PS::Speed_Max_Err, &PS::Speed_Max_Err_Tmp,
                 Deviation, BoxLimits{1, "0.1", "-25", "25", "0"}),
    double_field(Field::Power_Q_Max_Err, "Power_Q_Max_Err", "%", &PS::Power_Q_Max_Err,
                 &PS::Power_Q_Max_Err_Tmp, Deviation, BoxLimits{1, "0.1", "-25", "25", "0"}),
    double_field(Field::P_Factor, "P_Factor", "", &PS::P_Factor, &PS::P_Factor_Tmp,
                 {C::Range, 0, Gain_Load_Maximum, 20.0}, BoxLimits{0, "1", "0", "4999", "0"}),
    double_field(Field::I_Factor, "I_Factor", "", &PS::I_Factor, &PS::I_Factor_Tmp,
                 {C::Range, 0, Gain_Load_Maximum, 100.0}, BoxLimits{0, "1", "0", "4999", "0"}),
    double_field(Field::D_Factor, "D_Factor", "", &PS::D_Factor, &PS::D_Factor_Tmp,
                 {C::Range, 0, Gain_Load_Maximum, 10.0}, BoxLimits{0, "1", "0", "999", "0"}),
    double_field(Field::Marker, "Marker", "fraction", &PS::Marker, &PS::Marker_Tmp,
                 {C::RangeZeroOrBelow, 0, 1, 0.5}, std::nullopt),
    double_field(Field::Weigth, "Weigth", "kg/h", &PS::Weigth, &PS::Weigth_Tmp,
                 {C::AbsoluteRange, 0.01, 999.99, 0.0}, BoxLimits{2, "0.01", "0", "1000", "999"}),
    double_field(Field::Density, "Density", "g/cm^3", &PS::Density, &PS::Density_Tmp,
                 {C::AbsoluteRange, 0.01, 999.99, 0.0}, BoxLimits{2, "0.01", "0", "100", "100"}),
    // A carried controller output beyond full scale is not trusted.
    double_field(Field::pid_out_msk, "pid_out_msk", "code units", &PS::pid_out_msk, &PS::pid_out_msk_Tmp,
                 {C::ZeroBeyond, -Full_Scale, Full_Scale, 0.0}, std::nullopt),
    double_field(Field::sumError, "sumError", "mm", &PS::sumError, &PS::sumError_Tmp, any_number(0.0),
                 std::nullopt),
    double_field(Field::D_Ext_Last, "D_Ext_Last", "mm", &PS::D_Ext_Last, &PS::D_Ext_Last_Tmp, any_number(3.6),
                 std::nullopt),
}};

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

double load_clamped_value(const ProcessState& state, Field field)
{
    const FieldInfo& info = field_info(field);
    const LoadRule& rule = info.load;
    const double value = field_value(state, field);
    switch (rule.clamp) {
    case LoadClamp::None:
        return value;
    case LoadClamp::Range:
        return limited(value, rule.lower, rule.upper);
    case LoadClamp::RangeZeroOrBelow:
        return value <= rule.lower ? rule.lower : (value > rule.upper ? rule.upper : value);
    case LoadClamp::AbsoluteRange:
        return limited(std::fabs(value), rule.lower, rule.upper);
    case LoadClamp::BelowOuter: {
        const double clamped = value < rule.lower ? rule.lower : value;
        // Measured against D_Ext as the load has left it so far.
        return clamped < state.D_Ext ? clamped : state.D_Ext - Load_Diameter_Gap;
    }
    case LoadClamp::ZeroBeyond:
        return value < rule.lower || value > rule.upper ? 0.0 : value;
    }
    return value;
}

}  // namespace dc::model
