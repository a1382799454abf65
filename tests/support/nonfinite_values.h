#pragma once
// The doubles the tests feed in where a value is missing or unbounded.
#include <limits>

inline constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
inline constexpr double inf_value = std::numeric_limits<double>::infinity();
