#pragma once
// A computed state and the name it goes by in a picture's legend.

#include <string>

#include "model/process_state.h"

namespace dc::cli {

struct ComparedState {
    std::string label;
    const dc::model::ProcessState* state;
};

}  // namespace dc::cli
