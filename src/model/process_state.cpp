#include "model/process_state.h"

#include <cmath>

namespace dc::model {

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
