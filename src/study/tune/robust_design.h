#pragma once
// The robustness design: points of the plant's three deviations (percent points) around the
// base state's values, for which a setting is computed to see how it holds up when the plant
// is not what the boxes say.
//
// Every point's values are ones the deviation boxes can hold (their range, their decimals),
// so any point can be typed into the window and computed there again. A margin is checked,
// not clipped: one that reaches past a box's range is refused, because a point outside the
// box is a plant the window cannot show.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "model/parameter_fields.h"
#include "model/process_state.h"
#include "study/field_values.h"

namespace dc::tune {

// The fields that take a margin, in the order the design walks them.
inline constexpr std::array<dc::model::Field, 3> Plant_Deviation_Fields = {
    dc::model::Field::D_Int_Err, dc::model::Field::Speed_Max_Err, dc::model::Field::Power_Q_Max_Err};

struct PlantMargin {
    dc::model::Field field;
    double margin;  // percent points either side of the base value; 0 keeps the field fixed
};

enum class DesignKind {
    // The centre (the base values) and the 2^k corners of the margin box, k the number of
    // fields with a margin: 9 points with all three.
    Corners,
    // The centre and `samples` points drawn uniformly from the margin box.
    Samples,
};

inline constexpr uint64_t Default_Design_Seed = 1;

struct DesignOptions {
    std::vector<PlantMargin> margins;  // a field at most once; a field without a margin stays fixed
    DesignKind kind = DesignKind::Corners;
    size_t samples = 0;  // Samples only: at least 1
    uint64_t seed = Default_Design_Seed;
};

struct RobustDesign {
    // points[0] is the nominal plant: no setting, the base state as it is. Then the corners,
    // corner c having the j-th field with a margin (in Plant_Deviation_Fields order) at
    // base + margin where bit j of c is set and at base - margin where it is clear; or the
    // samples in the order drawn. Each point sets the fields with a margin, in that order.
    // Without any margin the design is the nominal point alone.
    std::vector<std::vector<dc::study::FieldSetting>> points;
};

// The design, or one line saying which margin is wrong: a field that is not a plant
// deviation or is given twice, a margin that is negative, not a number, has more decimals
// than the field's box, or reaches past the box's range from the base value; a sample
// design without samples.
//
// Samples: one std::mt19937_64 seeded with `seed` gives, for every sample, one number per
// deviation field in Plant_Deviation_Fields order (fields without a margin draw too, so
// that adding a margin elsewhere leaves a field's values alone). A 64-bit draw x becomes
// u = (x >> 11) * 2^-53 in [0, 1), the value base + (2u - 1) * margin, rounded half away
// from zero to the box's decimals. The same seed gives the same points on every platform.
std::variant<RobustDesign, std::string> make_robust_design(const dc::model::ProcessState& base,
                                                           const DesignOptions& request);

// "nominal" for point 0, else the point's settings as "D_Int_Err=0 Speed_Max_Err=-5".
std::string design_point_text(const RobustDesign& design, size_t index);

}  // namespace dc::tune
