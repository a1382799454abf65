#pragma once
// A value given to one spin-box field of a computation's state: a plant deviation of a
// robustness point or a gain of a tuning candidate.

#include <span>
#include <vector>

#include "model/parameter_fields.h"
#include "model/process_state.h"

struct FieldValue {
    Field field;
    double value;
};

// The settings of one computation, applied in order to a copy of the base state.
using PointSettings = std::vector<FieldValue>;

// Stores each value as its box would take it typed (the field's edit rule included).
// Every field must be one that has a box.
void apply_point_settings(ProcessState& ps, std::span<const FieldValue> values);
