#include "study/cli/design_arguments.h"

#include <charconv>

#include "model/parameter_fields.h"
#include "study/field_values.h"

namespace {

const char* const Margin_Form =
    "expected FIELD=PERCENT_POINTS with FIELD one of D_Int_Err, Speed_Max_Err, Power_Q_Max_Err, e.g. "
    "--margin "
    "D_Int_Err=2";

}  // namespace

std::string margin_problem(const std::string& margin)
{
    const size_t equals = margin.find('=');
    if (equals == std::string::npos) {
        return "--margin " + margin + ": " + Margin_Form;
    }
    const std::string name = margin.substr(0, equals);
    if (find_field(name) == nullptr) {
        return "--margin " + margin + ": unknown field '" + name + "'; " + Margin_Form;
    }
    if (!parse_decimal(std::string_view(margin).substr(equals + 1))) {
        return "--margin " + margin + ": '" + margin.substr(equals + 1) + "' is not a decimal number; " +
               Margin_Form;
    }
    return {};
}

std::string seed_problem(const std::string& text)
{
    uint64_t seed = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return "--seed " + text + ": expected a whole number from 0 to 18446744073709551615, e.g. --seed 7";
    }
    return {};
}

DesignOptions design_request(const DesignArguments& a)
{
    DesignOptions request;
    for (const std::string& margin : a.margins) {
        const size_t equals = margin.find('=');
        request.margins.push_back({find_field(margin.substr(0, equals))->field,
                                   *parse_decimal(std::string_view(margin).substr(equals + 1))});
    }
    if (a.samples > 0) {
        request.kind = DesignKind::Samples;
        request.samples = a.samples;
    }
    request.seed = a.seed;
    return request;
}

std::variant<RobustDesign, std::string> design_around(const ProcessState& base, const DesignOptions& request)
{
    auto design = make_robust_design(base, request);
    if (auto* problem = std::get_if<std::string>(&design)) {
        // Every refusal left after design_request is about a margin ("margin ...").
        return "--" + *problem;
    }
    return design;
}

std::string design_description(const ProcessState& base, const DesignOptions& request,
                               const RobustDesign& design)
{
    if (design.points.size() == 1) {
        return "the nominal plant alone";
    }
    std::string margins;
    for (const Field field : Plant_Deviation_Fields) {
        for (const PlantMargin& m : request.margins) {
            if (m.field == field && m.margin > 0) {
                margins += (margins.empty() ? "" : ", ") + std::string(field_info(field).name) + " " +
                           field_value_text(field_value(base, field)) + "+-" + field_value_text(m.margin);
            }
        }
    }
    const std::string others = std::to_string(design.points.size() - 1);
    if (request.kind == DesignKind::Corners) {
        return "the nominal plant and the " + others + " corners of " + margins;
    }
    return "the nominal plant and " + others + " plants drawn (seed " + std::to_string(request.seed) +
           ") within " + margins;
}
