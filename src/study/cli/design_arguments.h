#pragma once
// The robustness design on the command line, shared by robust and tune: --margin, --corners,
// --samples and --seed, and the metrics' own choices, --band and --noise-tol, each value
// checked on its own as the command line is parsed; then tune's requirements.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/process_state.h"
#include "study/metrics.h"
#include "study/tune/tune_objective.h"
#include "study/tune/robust_design.h"

namespace dc::cli {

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
dc::tune::DesignOptions design_request(const DesignArguments& arguments);

// The design around `base`; the message names the option.
std::variant<dc::tune::RobustDesign, std::string> design_around(const dc::model::ProcessState& base,
                                                                const dc::tune::DesignOptions& request);

// The design in words: "the nominal plant and the 8 corners of D_Int_Err 2+-2, ...".
std::string design_description(const dc::model::ProcessState& base, const dc::tune::DesignOptions& request,
                               const dc::tune::RobustDesign& design);

struct ResponseArguments {
    std::string band;       // "": the default band
    std::string noise_tol;  // "": the default tolerance
};

// One --band or --noise-tol value: "" or the message, which names the option.
std::string band_option_problem(const std::string& band);
std::string noise_tol_option_problem(const std::string& tolerance);

// The metric options the arguments ask for (each value checked beforehand).
dc::study::MetricOptions response_request(const ResponseArguments& arguments);

// A decimal number in the whole of `text` ("." as the point), else nothing.
std::optional<double> parse_decimal(const std::string& text);

// One line on the band and the noise tolerance for the reports: "band +-1% of D_Ext (0.036 mm);
// quiet range: oscillation up to 0.072 mm".
std::string response_options_text(const dc::study::MetricOptions& options, double D_Ext);

// tune's requirements and the controller's structure.
struct RequirementArguments {
    std::string offset_tol;     // "": one code step at each plant
    std::string settle;         // "": Default_Settle_Steps; "none": no limit
    std::string max_overshoot;  // "": none
    std::string rank_by;        // a metric's name
};

// One --offset-tol, --settle, --max-overshoot, --rank-by or --structure value: "" or the
// message, which names the option.
std::string offset_tol_option_problem(const std::string& text);
std::string settle_option_problem(const std::string& text);
std::string max_overshoot_option_problem(const std::string& text);
std::string rank_by_option_problem(const std::string& name);
std::string structure_option_problem(const std::string& text);

// What the arguments ask for (each value checked beforehand).
dc::tune::TuneRequirements requirements_request(const RequirementArguments& arguments,
                                                const ResponseArguments& response);

// --structure: the free gains, and the others set to 0.
struct Structure {
    std::vector<dc::model::Field> free;
    std::vector<dc::study::FieldSetting> zeroed;
};
Structure structure_request(const std::string& text);

}  // namespace dc::cli
