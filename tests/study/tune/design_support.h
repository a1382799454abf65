/*
 * Builds the inputs the design tests share: a process state loaded with one of two parameter sets,
 * and the options for a corners or samples design, which design_of turns into the design itself.
 */
#pragma once
// Small helpers shared by the robustness and tuning tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>

#include "support/model_sets.h"
#include "study/tune/robust_design.h"

inline std::unique_ptr<dc::model::ProcessState> v_actuated_base()
{
    auto ps = std::make_unique<dc::model::ProcessState>();
    load_v_actuated_set(*ps);
    return ps;
}

inline std::unique_ptr<dc::model::ProcessState> q_actuated_base()
{
    auto ps = std::make_unique<dc::model::ProcessState>();
    load_q_actuated_set(*ps);
    return ps;
}

// The design, failing the test with the error text if there is one.
inline dc::tune::RobustDesign design_of(const dc::model::ProcessState& base,
                                        const dc::tune::DesignOptions& request)
{
    auto made = dc::tune::make_robust_design(base, request);
    if (const auto* error = std::get_if<std::string>(&made)) {
        ADD_FAILURE() << *error;
        // ADD_FAILURE does not end the test, so the caller goes on with a design without points
        // and has to assert their number before indexing.
        return {};
    }
    return std::get<dc::tune::RobustDesign>(made);
}

inline dc::tune::DesignOptions corners(std::vector<dc::tune::PlantMargin> margins)
{
    // Count 0 and seed 1 just fill the remaining fields; for samples a count of 0 is refused.
    return {std::move(margins), dc::tune::DesignKind::Corners, 0, 1};
}

inline dc::tune::DesignOptions samples(std::vector<dc::tune::PlantMargin> margins, size_t count,
                                       uint64_t seed)
{
    return {std::move(margins), dc::tune::DesignKind::Samples, count, seed};
}
