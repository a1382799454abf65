#pragma once
// The 17 persisted parameters as named fields: their names (those of the settings file's
// order), units, places in ProcessState, what the settings load keeps them within and their
// defaults and, for those an operator edits in a spin box, the box's decimals, step and
// range. The settings load, the window's boxes, the batch studies' checks and the tuning's
// limits all read this table, so a range is written down once.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "model/process_state.h"

namespace dc::model {

// In the order of the settings file.
enum class Field : int {
    Select_Graph,
    D_Ext,
    D_Int,
    Speed_Max,
    Scale_M,
    D_Int_Err,
    Speed_Max_Err,
    Power_Q_Max_Err,
    P_Factor,
    I_Factor,
    D_Factor,
    Marker,
    Weigth,
    Density,
    pid_out_msk,
    sumError,
    D_Ext_Last,
};
inline constexpr int Field_Count = 17;

// The zoom Scale_M: 1 is none, 50 the largest. The load keeps it within, the mouse stays within.
inline constexpr uint32_t Smallest_Zoom = 1;
inline constexpr uint32_t Largest_Zoom = 50;
// The largest gain the settings load keeps; the boxes of P_Factor and I_Factor reach further.
inline constexpr double Gain_Load_Maximum = 999;
// The load keeps D_Int this far below D_Ext (editing keeps only Minimum_Diameter_Gap).
inline constexpr double Load_Diameter_Gap = 0.1;

// How the settings load brings a value it read into range. Below and above are strict.
enum class LoadClamp {
    None,              // kept as read (every bit of the flags word too)
    Range,             // below lower -> lower; otherwise above upper -> upper
    RangeZeroOrBelow,  // lower or below -> lower (so -0 becomes 0); otherwise above upper -> upper
    AbsoluteRange,     // the absolute value, then Range
    BelowOuter,        // below lower -> lower; then, not below the current D_Ext -> D_Ext - Load_Diameter_Gap
                       // (upper unused)
    ZeroBeyond,        // below lower or above upper -> 0; within, the value keeps its sign
};

struct LoadRule {
    LoadClamp clamp;
    double lower;
    double upper;
    double default_value;  // when no file can be read
};

// A spin box's limits as exact decimal literals ("." as separator), and its value when the
// window creates it (before the settings load writes into it).
struct BoxLimits {
    int decimals;
    const char* increment;
    const char* minimum;
    const char* maximum;
    const char* initial;
};

struct FieldInfo {
    Field field;
    const char* name;
    const char* unit;  // "" where the value has none
    // Exactly one pair is set: the double fields and the two unsigned ones.
    double ProcessState::*value;
    double ProcessState::*snapshot;
    uint32_t ProcessState::*code;
    uint32_t ProcessState::*code_snapshot;
    LoadRule load;
    std::optional<BoxLimits> box;  // no spin box edits the flags, the zoom, Marker or the carried values
};

// All 17 in file order.
std::span<const FieldInfo, Field_Count> persisted_fields();
const FieldInfo& field_info(Field field);
// nullptr for a name that is not one of the 17.
const FieldInfo* find_field(std::string_view name);

// The field's value as a double (the unsigned fields widened).
double field_value(const ProcessState& state, Field field);

// The field's value as the settings load keeps it: its LoadClamp applied to its value in
// `state`, measured against the state's D_Ext where the rule says so.
double load_clamped_value(const ProcessState& state, Field field);

}  // namespace dc::model
