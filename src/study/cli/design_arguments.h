#pragma once
// The robustness design on the command line, shared by robust and tune: --margin, --corners,
// --samples and --seed, each value checked on its own as the command line is parsed.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "model/process_state.h"
#include "study/tune/robust_design.h"

struct DesignArguments {
    std::vector<std::string> margins;  // FIELD=PERCENT_POINTS
    bool corners = false;              // the default design; excludes --samples
    size_t samples = 0;                // 0: the corners design
    uint64_t seed = 0;
};

// The most --samples: the design and every plant's metrics are held whole (a few tens of MB).
inline constexpr size_t Max_Samples = 100'000;

// One --margin or --seed value: "" or the message, which names the option.
std::string margin_problem(const std::string& margin);
std::string seed_problem(const std::string& seed);

// What the arguments ask for (each value checked beforehand).
DesignOptions design_request(const DesignArguments& arguments);

// The design around `base`; the message names the option.
std::variant<RobustDesign, std::string> design_around(const ProcessState& base, const DesignOptions& request);

// The design in words: "the nominal plant and the 8 corners of D_Int_Err 2+-2, ...".
std::string design_description(const ProcessState& base, const DesignOptions& request,
                               const RobustDesign& design);
