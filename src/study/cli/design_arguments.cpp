#include "study/cli/design_arguments.h"

#include <charconv>
#include <cmath>

#include "model/parameter_fields.h"
#include "study/field_values.h"

namespace {

const char* const Margin_Form =
    "expected FIELD=PERCENT_POINTS with FIELD one of D_Int_Err, Speed_Max_Err, Power_Q_Max_Err, e.g. "
    "--margin "
    "D_Int_Err=2";

}  // namespace

void add_design_options(CLI::App& command, DesignArguments& a, const std::string& seed_use)
{
    command
        .add_option(
            "--margin", a.margins,
            "FIELD=PERCENT_POINTS: the plant deviation FIELD (D_Int_Err, Speed_Max_Err or "
            "Power_Q_Max_Err) varies by this much either side of its base value, within its box's range; "
            "repeatable; a deviation without a margin stays fixed\n"
            "  e.g. --margin D_Int_Err=2 --margin Speed_Max_Err=3")
        ->allow_extra_args(false)
        ->type_name("FIELD=VALUE");
    command.add_flag("--corners", a.corners,
                     "Design: the nominal plant and every corner of the margins' box (the "
                     "default; 9 plants with three margins)");
    command
        .add_option("--samples", a.samples,
                    "Design: the nominal plant and N plants drawn uniformly from the "
                    "margins' box with --seed, instead of the corners\n  e.g. --samples 200")
        ->type_name("N");
    command
        .add_option("--seed", a.seed,
                    "Seed of the --samples draw" + seed_use +
                        " (default 1): the same seed gives the same result\n  e.g. --seed 7")
        ->type_name("S");
}

std::variant<uint64_t, std::string> parse_seed(const std::string& text)
{
    uint64_t seed = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return "--seed " + text + ": expected a whole number from 0 to 18446744073709551615, e.g. --seed 7";
    }
    return seed;
}

std::variant<DesignOptions, std::string> design_request(const DesignArguments& a)
{
    DesignOptions request;
    for (const std::string& margin : a.margins) {
        const size_t equals = margin.find('=');
        if (equals == std::string::npos) {
            return "--margin " + margin + ": " + Margin_Form;
        }
        const std::string name = margin.substr(0, equals);
        const FieldInfo* field = find_field(name);
        if (field == nullptr) {
            return "--margin " + margin + ": unknown field '" + name + "'; " + Margin_Form;
        }
        const std::optional<double> value = parse_decimal(std::string_view(margin).substr(equals + 1));
        if (!value) {
            return "--margin " + margin + ": '" + margin.substr(equals + 1) + "' is not a decimal number; " +
                   Margin_Form;
        }
        request.margins.push_back({field->field, *value});
    }
    if (a.corners && !a.samples.empty()) {
        return "--corners, --samples " + a.samples +
               ": one design or the other, the corners (the default) or samples";
    }
    if (!a.samples.empty()) {
        size_t samples = 0;
        const auto result = std::from_chars(a.samples.data(), a.samples.data() + a.samples.size(), samples);
        if (result.ec != std::errc() || result.ptr != a.samples.data() + a.samples.size() || samples < 1 ||
            samples > Max_Samples) {
            return "--samples " + a.samples + ": expected a whole number of plants from 1 to " +
                   std::to_string(Max_Samples) + ", e.g. --samples 200";
        }
        request.kind = DesignKind::Samples;
        request.samples = samples;
    }
    if (!a.seed.empty()) {
        auto seed = parse_seed(a.seed);
        if (const auto* problem = std::get_if<std::string>(&seed)) {
            return *problem;
        }
        request.seed = std::get<uint64_t>(seed);
    }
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

void add_response_options(CLI::App& command, ResponseArguments& a)
{
    command
        .add_option("--band", a.band,
                    "The settling band: settling_step counts from the step after which the time response "
                    "stays within this percentage of D_Ext either side (default 1)\n  e.g. --band 0.5")
        ->type_name("PCT");
    command
        .add_option("--noise-tol", a.noise_tol,
                    "The quiet range (quiet_begin, quiet_end, quiet_width) holds the set indexes around Mark "
                    "whose peak-to-peak oscillation is at most this many mm (default: the band's whole "
                    "width, 2 x band % of D_Ext)\n  e.g. --noise-tol 0.01")
        ->type_name("MM");
}

std::optional<double> parse_decimal(const std::string& text)
{
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::variant<MetricOptions, std::string> response_request(const ResponseArguments& a)
{
    MetricOptions options;
    if (!a.band.empty()) {
        const std::optional<double> band = parse_decimal(a.band);
        if (!band || !(*band > 0 && *band <= 100)) {
            return "--band " + a.band +
                   ": expected a percentage of D_Ext above 0 and at most 100, e.g. --band 0.5";
        }
        options.band_percent = *band;
    }
    if (!a.noise_tol.empty()) {
        const std::optional<double> tolerance = parse_decimal(a.noise_tol);
        if (!tolerance || !(*tolerance >= 0 && std::isfinite(*tolerance))) {
            return "--noise-tol " + a.noise_tol + ": expected 0 or more mm, e.g. --noise-tol 0.01";
        }
        options.noise_tolerance = *tolerance;
    }
    return options;
}

std::string response_options_text(const MetricOptions& options, double D_Ext)
{
    const auto number = [](double v) {
        char text[32];
        const auto written = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 6);
        return std::string(text, written.ptr);
    };
    return "band +-" + number(options.band_percent) + "% of D_Ext (" +
           number(D_Ext * (options.band_percent / 100)) + " mm); quiet range: oscillation up to " +
           number(noise_tolerance_of(options, D_Ext)) + " mm" +
           (std::isnan(options.noise_tolerance) ? " (the band's width)" : "");
}
