#pragma once
// Truncation of a double toward zero to a 32-bit integer that stays defined for any value.
// The values of the plot, the readout and the window lie far inside the range; the limits
// only keep a stray value (a cursor far outside the plot, say) from becoming undefined
// behaviour.

#include <cmath>
#include <cstdint>
#include <limits>

namespace dc::model {

inline int32_t truncate_to_int32(double v)
{
    if (std::isnan(v)) {
        return 0;
    }
    const double t = std::trunc(v);
    if (t <= std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    if (t >= std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(t);
}

// Not a number and negative values give 0, values beyond the type's range its maximum.
inline uint32_t truncate_to_uint32(double v)
{
    if (!(v >= 0)) {
        return 0;
    }
    if (v >= std::numeric_limits<uint32_t>::max()) {
        return std::numeric_limits<uint32_t>::max();
    }
    return static_cast<uint32_t>(v);
}

// 32-bit integer addition that wraps, as the window's position sums do.
inline int32_t wrapping_add(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace dc::model
