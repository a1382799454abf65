#pragma once
// A recorded time response of the loop as the fit reads it: the diameter of each step from step 0
// on, the actuator code of each step where the record has it, and the fields that were set
// otherwise than in the settings file while it was taken.

#include <cstddef>
#include <string>
#include <vector>

#include "study/field_values.h"

namespace dc::fit {

struct ResponseRecord {
    std::vector<dc::study::FieldSetting> settings;  // "# set FIELD=VALUE", in the file's order
    std::vector<double> diameter;                   // mm, steps 0 .. n-1
    std::vector<double> code;                       // as many as diameter; NaN where the record has none
    bool has_codes = false;                         // at least one step >= 1 has a code

    size_t steps() const { return diameter.size(); }
};

// Why a record was refused: the line (1 = the first; 0 where the whole file is at fault) and
// the cause, for a message "FILE:LINE: CAUSE".
struct RecordError {
    size_t line = 0;
    std::string message;
};

// The fewest steps a record may have (steps 0 to 19): fewer do not show how the loop moves.
inline constexpr size_t Minimum_Record_Steps = 20;

}  // namespace dc::fit
