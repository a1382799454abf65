#include "model/process_state.h"

#include <cmath>

namespace dc::model {

double round_half_up(double x)
{
    double n = 0;
    const double f = std::modf(x, &n);
    return f >= 0.5 ? n + 1 : n;
}

uint32_t code_from_double(double x)
{
    if (x > Full_Scale || std::isnan(x)) {
        return Full_Scale;
    }
    // Never reached with the parameter ranges the window keeps; it keeps the conversion defined.
    if (x < 0) {
        return 0;
    }
    return static_cast<uint32_t>(x);
}

}  // namespace dc::model
