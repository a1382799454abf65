#pragma once
// The robustness design on the command line, shared by robust and tune: --margin, --corners,
// --samples and --seed; and the metrics' own choices, --band and --noise-tol.

#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/process_state.h"
#include "study/metrics.h"
#include "study/tune/robust_design.h"

struct DesignArguments {
    std::vector<std::string> margins;  // FIELD=PERCENT_POINTS
    bool corners = false;
    std::string samples;  // "": the corners design
    std::string seed;     // "": the default seed
};

inline constexpr size_t Max_Samples = 100000;

// Adds the four options to `command`; `seed_use` completes the help of --seed.
void add_design_options(CLI::App& command, DesignArguments& arguments, const std::string& seed_use);

// --seed: a whole number from 0 to 2^64 - 1, or the message naming the option.
std::variant<uint64_t, std::string> parse_seed(const std::string& text);

// What the arguments ask for, checked as far as that does not depend on the base state (the
// form FIELD=VALUE, a known field, a decimal number, the number of samples, the seed); the
// message names the option.
std::variant<DesignOptions, std::string> design_request(const DesignArguments& arguments);

// The design around `base`; the message names the option.
std::variant<RobustDesign, std::string> design_around(const ProcessState& base, const DesignOptions& request);

// The design in words: "the nominal plant and the 8 corners of D_Int_Err 2+-2, ...".
std::string design_description(const ProcessState& base, const DesignOptions& request,
                               const RobustDesign& design);

struct ResponseArguments {
    std::string band;       // "": the default band
    std::string noise_tol;  // "": the default tolerance
};

// Adds --band and --noise-tol to `command`.
void add_response_options(CLI::App& command, ResponseArguments& arguments);

// The metric options the arguments ask for; the message names the option.
std::variant<MetricOptions, std::string> response_request(const ResponseArguments& arguments);

// A decimal number in the whole of `text` ("." as the point), else nothing.
std::optional<double> parse_decimal(const std::string& text);

// One line on the band and the noise tolerance for the reports: "band +-1% of D_Ext (0.036 mm);
// quiet range: oscillation up to 0.072 mm".
std::string response_options_text(const MetricOptions& options, double D_Ext);
