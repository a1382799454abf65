/*
 * Turns the option texts for the robust design, the metrics and the tuning requirements into typed
 * requests, in two passes. The *_problem functions run first and return "" or a message naming the
 * option; the *_request functions then convert the same texts and dereference the results without
 * looking again, so calling them on an unchecked text is an error. An empty optional text
 * generally leaves the default of the request in place. Once a design has been built,
 * design_description and response_options_text put the choices into words for the reports.
 */
#include "study/cli/design_arguments.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "model/parameter_fields.h"
#include "study/field_values.h"

namespace dc::cli {

using dc::tune::band_problem;
using dc::tune::DesignKind;
using dc::tune::DesignOptions;
using dc::tune::make_robust_design;
using dc::tune::max_overshoot_problem;
using dc::tune::noise_tolerance_problem;
using dc::tune::offset_tolerance_problem;
using dc::tune::Plant_Deviation_Fields;
using dc::tune::PlantMargin;
using dc::tune::rank_by_problem;
using dc::tune::RobustDesign;
using dc::tune::settle_problem;
using dc::tune::TuneRequirements;

using dc::study::field_value_text;
using dc::study::find_metric;
using dc::study::MetricInfo;
using dc::study::MetricOptions;
using dc::study::noise_tolerance_of;
using dc::study::parse_decimal;

using dc::model::Field;
using dc::model::field_info;
using dc::model::field_value;
using dc::model::find_field;
using dc::model::ProcessState;

namespace {

const char* const Margin_Form =
    "expected FIELD=PERCENT_POINTS with FIELD one of D_Int_Err, Speed_Max_Err, Power_Q_Max_Err, e.g. "
    "--margin "
    "D_Int_Err=2";

}  // namespace

// Checks the form in three stages: an equals sign, a name that find_field knows, and a number
// after the first "=". The name is not compared with the list in Margin_Form, and the size of the
// margin is not judged here.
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
    // A string_view does not convert implicitly to std::string, so this call goes to the dc::study
    // overload and not to the parse_decimal defined below.
    if (!parse_decimal(std::string_view(margin).substr(equals + 1))) {
        return "--margin " + margin + ": '" + margin.substr(equals + 1) + "' is not a decimal number; " +
               Margin_Form;
    }
    return {};
}

// from_chars takes no leading blank or sign for an unsigned type and reports overflow through ec,
// so " 7", "-1" and 18446744073709551616 are refused. The pointer test catches trailing text: "7x"
// parses as 7 but stops before the end.
std::string seed_problem(const std::string& text)
{
    uint64_t seed = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return "--seed " + text + ": expected a whole number from 0 to 18446744073709551615, e.g. --seed 7";
    }
    return {};
}

// Relies on margin_problem having passed each text, as both the field pointer and the parsed
// number are dereferenced unchecked. Margins keep their command-line order, and a repeated field
// is passed on twice.
DesignOptions design_request(const DesignArguments& a)
{
    DesignOptions request;
    for (const std::string& margin : a.margins) {
        const size_t equals = margin.find('=');
        request.margins.push_back({find_field(margin.substr(0, equals))->field,
                                   *parse_decimal(std::string_view(margin).substr(equals + 1))});
    }
    // A sample count of 0 leaves the design kind at its default; the corners flag itself is not
    // read here.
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

// The first point counts as the nominal plant, so the number given is one less than the size: 9
// points read as "the 8 corners". The design must therefore hold at least one point.
std::string design_description(const ProcessState& base, const DesignOptions& request,
                               const RobustDesign& design)
{
    if (design.points.size() == 1) {
        return "the nominal plant alone";
    }
    std::string margins;
    // Looping over the deviation fields on the outside gives the text a fixed order, whatever the
    // order of the --margin options. Margins of 0 are left out because they spread nothing.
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

// Independent of the locale, and the whole text must be used: "0,5" stops at the comma and gives
// nothing. Exponents such as "1e-3" pass, and so do "inf" and "nan", so callers must deal with
// those values themselves.
std::optional<double> parse_decimal(const std::string& text)
{
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::string band_option_problem(const std::string& text)
{
    const std::optional<double> band = parse_decimal(text);
    if (band && !band_problem(*band)) {
        return {};
    }
    return "--band " + text + ": expected a percentage of D_Ext above 0 and at most 100, e.g. --band 0.5";
}

// NaN needs its own test because in MetricOptions a NaN tolerance stands for the band's width (see
// response_options_text); a typed "nan" would otherwise pass for that default.
std::string noise_tol_option_problem(const std::string& text)
{
    const std::optional<double> tolerance = parse_decimal(text);
    if (tolerance && !std::isnan(*tolerance) && !noise_tolerance_problem(*tolerance)) {
        return {};
    }
    return "--noise-tol " + text + ": expected 0 or more mm, e.g. --noise-tol 0.01";
}

MetricOptions response_request(const ResponseArguments& a)
{
    MetricOptions options;
    if (!a.band.empty()) {
        options.band_percent = *parse_decimal(a.band);
    }
    if (!a.noise_tol.empty()) {
        options.noise_tolerance = *parse_decimal(a.noise_tol);
    }
    return options;
}

namespace {

// A limit in mm or steps, or "none" (infinity) where `none_allowed`; the message names the
// option.
std::variant<double, std::string> limit_value(const char* option, const std::string& text, bool none_allowed,
                                              std::optional<std::string> (*problem)(double),
                                              const char* example)
{
    // Where "none" is not allowed it falls through to the parse and is refused as not being a
    // number. An infinite limit lets later comparisons run without a special case for "no limit".
    if (none_allowed && text == "none") {
        return std::numeric_limits<double>::infinity();
    }
    const std::optional<double> value = parse_decimal(text);
    if (!value || std::isnan(*value)) {
        return std::string(option) + " " + text + ": expected a number" + (none_allowed ? " or none" : "") +
               ", e.g. " + option + " " + example;
    }
    // The range rule comes from the search's own check, passed in as a function, so the command
    // line cannot drift from it. An empty optional means the value is accepted.
    if (auto p = problem(*value)) {
        return std::string(option) + " " + text + ": " + *p;
    }
    return *value;
}

std::string message_of(const std::variant<double, std::string>& value)
{
    const auto* message = std::get_if<std::string>(&value);
    return message == nullptr ? std::string() : *message;
}

// This and the two functions below serve both the check and requirements_request, so a text that
// passes the check converts to the very value that was checked.
std::variant<double, std::string> offset_tol_value(const std::string& text)
{
    return limit_value("--offset-tol", text, false, &offset_tolerance_problem, "0.001");
}
std::variant<double, std::string> settle_value(const std::string& text)
{
    return limit_value("--settle", text, true, &settle_problem, "100");
}
std::variant<double, std::string> max_overshoot_value(const std::string& text)
{
    return limit_value("--max-overshoot", text, true, &max_overshoot_problem, "0.01");
}

struct StructureName {
    const char* name;
    std::vector<Field> free;
};

// Names are matched exactly, including case. A new entry also needs its name added to the message
// in structure_option_problem, which spells the list out.
const StructureName Structures[] = {
    {"PID", {Field::P_Factor, Field::I_Factor, Field::D_Factor}},
    {"PI", {Field::P_Factor, Field::I_Factor}},
    {"PD", {Field::P_Factor, Field::D_Factor}},
    {"P", {Field::P_Factor}},
    {"I", {Field::I_Factor}},
};

}  // namespace

std::string offset_tol_option_problem(const std::string& text) { return message_of(offset_tol_value(text)); }
std::string settle_option_problem(const std::string& text) { return message_of(settle_value(text)); }
std::string max_overshoot_option_problem(const std::string& text)
{
    return message_of(max_overshoot_value(text));
}

// Two conditions: the name must be a known metric, and the search must accept that metric for
// ranking.
std::string rank_by_option_problem(const std::string& name)
{
    const MetricInfo* rank = find_metric(name);
    if (rank != nullptr && !rank_by_problem(rank->metric)) {
        return {};
    }
    return "--rank-by " + name + ": expected stable_width or quiet_width";
}

std::string structure_option_problem(const std::string& text)
{
    for (const StructureName& s : Structures) {
        if (text == s.name) {
            return {};
        }
    }
    return "--structure " + text +
           ": expected PID, PI, I, PD or P (the gains the search may change; the others are set to 0), e.g. "
           "--structure PI";
}

// std::get throws if a limit text was not checked beforehand. Unlike the three limits, rank_by has
// no empty case: its metric is dereferenced at once, so it must hold a valid name even when the
// user gave none.
TuneRequirements requirements_request(const RequirementArguments& a, const ResponseArguments& response)
{
    TuneRequirements r;
    r.metrics = response_request(response);
    if (!a.offset_tol.empty()) {
        r.offset_tolerance = std::get<double>(offset_tol_value(a.offset_tol));
    }
    if (!a.settle.empty()) {
        r.settle_steps = std::get<double>(settle_value(a.settle));
    }
    if (!a.max_overshoot.empty()) {
        r.max_overshoot = std::get<double>(max_overshoot_value(a.max_overshoot));
    }
    r.rank_by = find_metric(a.rank_by)->metric;
    return r;
}

// Each of the three gains ends up either free or set to 0: "PI" frees P_Factor and I_Factor and
// zeroes D_Factor. A text matching no entry would zero all three, hence the check beforehand.
Structure structure_request(const std::string& text)
{
    Structure result;
    for (const StructureName& s : Structures) {
        if (text == s.name) {
            result.free = s.free;
        }
    }
    for (const Field g : {Field::P_Factor, Field::I_Factor, Field::D_Factor}) {
        if (std::find(result.free.begin(), result.free.end(), g) == result.free.end()) {
            result.zeroed.push_back({g, 0});
        }
    }
    return result;
}

std::string response_options_text(const MetricOptions& options, double D_Ext)
{
    // Six significant digits hide floating-point noise, and the longest such text fits well within
    // the buffer. With a band of 1 and a D_Ext of 3.6 the report shows 0.036 mm.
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

}  // namespace dc::cli
