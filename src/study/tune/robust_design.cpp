#include "study/tune/robust_design.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <random>
#include <string_view>

namespace dc::tune {

using dc::study::FieldSetting;

using dc::model::BoxLimits;
using dc::model::Field;
using dc::model::field_info;
using dc::model::field_value;
using dc::model::ProcessState;

namespace {

std::string number_text(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

double literal(const char* text)
{
    double value = 0;
    const std::string_view s(text);
    std::from_chars(s.data(), s.data() + s.size(), value);
    return value;
}

bool is_plant_deviation(Field field)
{
    return std::find(Plant_Deviation_Fields.begin(), Plant_Deviation_Fields.end(), field) !=
           Plant_Deviation_Fields.end();
}

// A field's values counted in units of its box's last decimal, so that sums stay exact.
struct BoxGrid {
    double scale;    // 10^decimals
    double minimum;  // in units
    double maximum;  // in units
    int decimals;
};

BoxGrid box_grid(Field field)
{
    const BoxLimits& box = *field_info(field).box;
    const double scale = std::pow(10.0, box.decimals);
    return {scale, std::round(literal(box.minimum) * scale), std::round(literal(box.maximum) * scale),
            box.decimals};
}

bool on_grid(double value, double scale)
{
    const double units = value * scale;
    return std::fabs(units - std::round(units)) <= 1e-9 * std::max(1.0, std::fabs(units));
}

// A field with a margin, both in box units.
struct Span {
    Field field;
    double base;    // units
    double margin;  // units
    double scale;
};

std::string margin_text(const PlantMargin& m)
{
    return std::string("margin ") + field_info(m.field).name + "=" + number_text(m.margin);
}

std::variant<std::vector<Span>, std::string> checked_spans(const ProcessState& base,
                                                           const DesignOptions& request)
{
    std::vector<Span> spans;
    for (const PlantMargin& m : request.margins) {
        const char* name = field_info(m.field).name;
        if (!is_plant_deviation(m.field)) {
            return margin_text(m) + ": only D_Int_Err, Speed_Max_Err and Power_Q_Max_Err take a margin";
        }
        if (std::count_if(request.margins.begin(), request.margins.end(),
                          [&](const PlantMargin& other) { return other.field == m.field; }) > 1) {
            return margin_text(m) + ": a margin on " + name + " is given more than once";
        }
        if (!(m.margin >= 0) || !std::isfinite(m.margin)) {
            return margin_text(m) + ": a margin is 0 or more percent points";
        }
        const BoxGrid grid = box_grid(m.field);
        if (!on_grid(m.margin, grid.scale)) {
            return margin_text(m) + ": the box of " + name + " takes " + std::to_string(grid.decimals) +
                   (grid.decimals == 1 ? " decimal" : " decimals");
        }
        const double base_value = field_value(base, m.field);
        const double base_units = std::round(base_value * grid.scale);
        const double margin_units = std::round(m.margin * grid.scale);
        const BoxLimits& box = *field_info(m.field).box;
        const std::string range =
            std::string(box.minimum) + " to " + box.maximum + " " + field_info(m.field).unit;
        if (base_units - margin_units < grid.minimum) {
            return margin_text(m) + " around " + number_text(base_value) + " reaches " +
                   number_text((base_units - margin_units) / grid.scale) + ", outside the box's range " +
                   range;
        }
        if (base_units + margin_units > grid.maximum) {
            return margin_text(m) + " around " + number_text(base_value) + " reaches " +
                   number_text((base_units + margin_units) / grid.scale) + ", outside the box's range " +
                   range;
        }
        if (margin_units > 0) {
            spans.push_back({m.field, base_units, margin_units, grid.scale});
        }
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
        return std::find(Plant_Deviation_Fields.begin(), Plant_Deviation_Fields.end(), a.field) <
               std::find(Plant_Deviation_Fields.begin(), Plant_Deviation_Fields.end(), b.field);
    });
    return spans;
}

// A value the box holds: units of its last decimal back to the nearest double ("-0" as 0).
double grid_value(double units, double scale) { return units == 0 ? 0.0 : units / scale; }

// [0, 1) from the top 53 bits: the same on every platform, unlike the library's distributions.
double unit_draw(std::mt19937_64& generator) { return static_cast<double>(generator() >> 11) * 0x1.0p-53; }

}  // namespace

std::variant<RobustDesign, std::string> make_robust_design(const ProcessState& base,
                                                           const DesignOptions& request)
{
    auto checked = checked_spans(base, request);
    if (auto* error = std::get_if<std::string>(&checked)) {
        return std::move(*error);
    }
    const std::vector<Span>& spans = std::get<std::vector<Span>>(checked);
    if (request.kind == DesignKind::Samples && request.samples == 0) {
        return std::string("a sample design needs at least 1 sample");
    }

    RobustDesign design;
    design.points.emplace_back();  // the nominal plant
    if (spans.empty()) {
        return design;
    }
    if (request.kind == DesignKind::Corners) {
        const size_t corners = size_t{1} << spans.size();
        for (size_t c = 0; c < corners; ++c) {
            std::vector<FieldSetting> point;
            for (size_t j = 0; j < spans.size(); ++j) {
                const Span& s = spans[j];
                const double units = (c >> j) & 1 ? s.base + s.margin : s.base - s.margin;
                point.push_back({s.field, grid_value(units, s.scale)});
            }
            design.points.push_back(std::move(point));
        }
        return design;
    }
    std::mt19937_64 generator(request.seed);
    for (size_t i = 0; i < request.samples; ++i) {
        std::vector<FieldSetting> point;
        for (const Field field : Plant_Deviation_Fields) {
            const double u = unit_draw(generator);
            const auto s =
                std::find_if(spans.begin(), spans.end(), [&](const Span& x) { return x.field == field; });
            if (s != spans.end()) {
                // Within [base - margin, base + margin), whose ends lie on the grid, so the
                // rounded value stays inside.
                const double units = std::round(s->base + (2 * u - 1) * s->margin);
                point.push_back({field, grid_value(units, s->scale)});
            }
        }
        design.points.push_back(std::move(point));
    }
    return design;
}

std::string design_point_text(const RobustDesign& design, size_t index)
{
    if (index == 0) {
        return "nominal";
    }
    std::string text;
    for (const FieldSetting& v : design.points[index]) {
        if (!text.empty()) {
            text += ' ';
        }
        text += std::string(field_info(v.field).name) + "=" + number_text(v.value);
    }
    return text;
}

}  // namespace dc::tune
