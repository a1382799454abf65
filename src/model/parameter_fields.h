#pragma once
// The 17 persisted parameters as named fields: their names (those of the settings file's
// order), units, places in ProcessState and, for those an operator edits in a spin box,
// the box's decimals, step and range. The window builds its boxes from this table and the
// batch studies check command-line values against it, so a range is written down once.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "model/process_state.h"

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
    std::optional<BoxLimits> box;  // no spin box edits the flags, the zoom, Marker or the carried values
};

// All 17 in file order.
std::span<const FieldInfo, Field_Count> persisted_fields();
const FieldInfo& field_info(Field field);
// nullptr for a name that is not one of the 17.
const FieldInfo* find_field(std::string_view name);

// The field's value as a double (the unsigned fields widened).
double field_value(const ProcessState& state, Field field);
