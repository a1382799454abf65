// The robustness design: corners and samples around the base values, within the boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>

#include "design_support.h"

using dc::tune::design_point_text;
using dc::tune::make_robust_design;
using dc::tune::PlantMargin;
using dc::tune::RobustDesign;

using dc::study::FieldSetting;

using dc::model::Field;

namespace {

// The value a point gives to `field`, or NaN when it leaves the field alone.
double value_of(const std::vector<FieldSetting>& point, Field field)
{
    for (const FieldSetting& v : point) {
        if (v.field == field) {
            return v.value;
        }
    }
    // NaN equals nothing, itself included, so an EXPECT_EQ against a number fails when the point
    // does not set the field.
    return std::nan("");
}

TEST(RobustCorners, OneMarginGivesCentreAndBothEnds)
{
    auto base = v_actuated_base();
    // With the base at 0 a margin of 2 gives ends of opposite sign, so the lower end shows up as
    // -2 in both value and text.
    base->D_Int_Err = 0;
    const RobustDesign d = design_of(*base, corners({{Field::D_Int_Err, 2}}));
    ASSERT_EQ(d.points.size(), 3u);
    EXPECT_TRUE(d.points[0].empty());  // nominal: the base as it is
    ASSERT_EQ(d.points[1].size(), 1u);
    EXPECT_EQ(value_of(d.points[1], Field::D_Int_Err), -2);
    EXPECT_EQ(value_of(d.points[2], Field::D_Int_Err), 2);
    EXPECT_EQ(design_point_text(d, 0), "nominal");
    EXPECT_EQ(design_point_text(d, 1), "D_Int_Err=-2");
}

TEST(RobustCorners, AllThreeMarginsGiveNineBitOrderedPoints)
{
    auto base = v_actuated_base();  // D_Int_Err 2, Speed_Max_Err -3, Power_Q_Max_Err 4
    // Given in another order than the fields': the design does not depend on it.
    const RobustDesign d = design_of(
        *base, corners({{Field::Power_Q_Max_Err, 2}, {Field::D_Int_Err, 2}, {Field::Speed_Max_Err, 2}}));
    ASSERT_EQ(d.points.size(), 9u);
    // Point 0 is the nominal one, so corner c sits at index 1 + c. Bit 0 of c picks the end for
    // D_Int_Err, bit 1 for Speed_Max_Err, bit 2 for Power_Q_Max_Err; a clear bit means base minus
    // margin. Corner 5 is binary 101: 2 + 2 = 4, -3 - 2 = -5 and 4 + 2 = 6.
    for (size_t c = 0; c < 8; ++c) {
        const std::vector<FieldSetting>& p = d.points[1 + c];
        ASSERT_EQ(p.size(), 3u);
        EXPECT_EQ(p[0].field, Field::D_Int_Err);
        EXPECT_EQ(p[1].field, Field::Speed_Max_Err);
        EXPECT_EQ(p[2].field, Field::Power_Q_Max_Err);
        EXPECT_EQ(p[0].value, (c & 1) ? 4 : 0) << c;
        EXPECT_EQ(p[1].value, (c & 2) ? -1 : -5) << c;
        EXPECT_EQ(p[2].value, (c & 4) ? 6 : 2) << c;
    }
    EXPECT_EQ(design_point_text(d, 6),
              "D_Int_Err=4 Speed_Max_Err=-5 Power_Q_Max_Err=6");  // corner 5: bits 0 and 2
}

TEST(RobustCorners, ValuesAreTheBoxesDecimalsExactly)
{
    // 0.1 + 0.2 is not 0.3 in doubles; a point must be the double of the text "0.3".
    auto base = v_actuated_base();
    base->Speed_Max_Err = 0.1;
    base->Power_Q_Max_Err = 24.9;
    const RobustDesign d =
        design_of(*base, corners({{Field::Speed_Max_Err, 0.2}, {Field::Power_Q_Max_Err, 0.1}}));
    ASSERT_EQ(d.points.size(), 5u);
    // Point 1 is corner 0, both fields at their lower end: 0.1 - 0.2 and 24.9 - 0.1. Exact
    // EXPECT_EQ is meant here, as a tolerance would hide a sum that is one bit off.
    EXPECT_EQ(value_of(d.points[1], Field::Speed_Max_Err), -0.1);
    EXPECT_EQ(value_of(d.points[2], Field::Speed_Max_Err), 0.3);
    EXPECT_EQ(value_of(d.points[4], Field::Power_Q_Max_Err), 25);  // the box's maximum itself is allowed
    EXPECT_EQ(value_of(d.points[1], Field::Power_Q_Max_Err), 24.8);
}

TEST(RobustCorners, ZeroMarginOrNoMarginKeepsTheFieldFixed)
{
    auto base = v_actuated_base();
    // Without margins just the nominal point remains, and a request for 20 samples does not add 20
    // copies of it.
    EXPECT_EQ(design_of(*base, corners({})).points.size(), 1u);
    EXPECT_EQ(design_of(*base, samples({}, 20, 1)).points.size(), 1u);
    // A margin of 0 takes no bit in the corner number, so one real margin is left and the design
    // has 1 + 2 points, not 1 + 4.
    const RobustDesign d = design_of(*base, corners({{Field::D_Int_Err, 0}, {Field::Speed_Max_Err, 1}}));
    ASSERT_EQ(d.points.size(), 3u);
    EXPECT_EQ(d.points[1].size(), 1u);
    EXPECT_TRUE(std::isnan(value_of(d.points[1], Field::D_Int_Err)));
}

// One list of margins that has to be refused, with the base value it is laid around.
struct BadMargin {
    const char* name;
    // Puts the base near an end of the box: 23 + 2.1 = 25.1 passes the top of 25, and -24.5 - 0.6
    // = -25.1 passes the bottom of -25.
    double base_D_Int_Err;
    std::vector<PlantMargin> margins;
    const char* expected;  // part of the message
};

class RobustBadMargins : public testing::TestWithParam<BadMargin> {};

TEST_P(RobustBadMargins, AreRefusedWithOneLineNamingTheMargin)
{
    auto base = v_actuated_base();
    base->D_Int_Err = GetParam().base_D_Int_Err;
    // Calls make_robust_design directly, because design_of would report the expected error as a
    // test failure.
    const auto made = make_robust_design(*base, corners(GetParam().margins));
    ASSERT_TRUE(std::holds_alternative<std::string>(made));
    const std::string& text = std::get<std::string>(made);
    EXPECT_NE(text.find(GetParam().expected), std::string::npos) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos);
}

// Each name becomes part of a test name, so it has to be unique and made of letters, digits and
// underscores. A margin of 60 around 0 leaves the box at both ends, and the message is expected to
// name the lower one, -60. For a field given twice it quotes the first of the two margins, 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, RobustBadMargins,
    testing::Values(
        BadMargin{"negative", 0, {{Field::D_Int_Err, -1}}, "margin D_Int_Err=-1: a margin is 0 or more"},
        BadMargin{"not_a_number", 0, {{Field::Speed_Max_Err, std::nan("")}}, "margin Speed_Max_Err=nan"},
        BadMargin{"infinite", 0, {{Field::Speed_Max_Err, INFINITY}}, "a margin is 0 or more"},
        BadMargin{"too_many_decimals", 0, {{Field::D_Int_Err, 0.25}}, "the box of D_Int_Err takes 1 decimal"},
        BadMargin{"above_the_range",
                  23,
                  {{Field::D_Int_Err, 2.1}},
                  "margin D_Int_Err=2.1 around 23 reaches 25.1, outside the box's range -25 to 25 %"},
        BadMargin{"below_the_range", -24.5, {{Field::D_Int_Err, 0.6}}, "reaches -25.1"},
        BadMargin{"wider_than_the_box", 0, {{Field::D_Int_Err, 60}}, "reaches -60"},
        BadMargin{"not_a_deviation",
                  0,
                  {{Field::P_Factor, 2}},
                  "margin P_Factor=2: only D_Int_Err, Speed_Max_Err and Power_Q_Max_Err take a margin"},
        BadMargin{"twice",
                  0,
                  {{Field::D_Int_Err, 1}, {Field::D_Int_Err, 2}},
                  "margin D_Int_Err=1: a margin on D_Int_Err is given more than once"}),
    [](const testing::TestParamInfo<BadMargin>& info) { return std::string(info.param.name); });

TEST(RobustSamples, NeedAtLeastOne)
{
    auto base = v_actuated_base();
    // The margin itself is valid, so the count of 0 is what gets refused.
    const auto made = make_robust_design(*base, samples({{Field::D_Int_Err, 1}}, 0, 1));
    ASSERT_TRUE(std::holds_alternative<std::string>(made));
}

TEST(RobustSamples, StayInsideTheMarginOnTheBoxGridAndRepeatUnderTheirSeed)
{
    auto base = v_actuated_base();
    const std::vector<PlantMargin> margins = {{Field::D_Int_Err, 2}, {Field::Power_Q_Max_Err, 0.5}};
    // The first two designs share seed 7 and have to match point by point; the third differs from
    // them in its seed alone.
    const RobustDesign a = design_of(*base, samples(margins, 400, 7));
    const RobustDesign b = design_of(*base, samples(margins, 400, 7));
    const RobustDesign other = design_of(*base, samples(margins, 400, 8));
    ASSERT_EQ(a.points.size(), 401u);
    EXPECT_TRUE(a.points[0].empty());
    size_t differing = 0;
    std::map<double, int> seen;  // the D_Int_Err values drawn
    for (size_t i = 1; i < a.points.size(); ++i) {
        ASSERT_EQ(a.points[i].size(), 2u);  // Speed_Max_Err has no margin: left alone
        const double d = value_of(a.points[i], Field::D_Int_Err);
        const double q = value_of(a.points[i], Field::Power_Q_Max_Err);
        // The bounds are 2 - 2 to 2 + 2 here and 4 - 0.5 to 4 + 0.5 below. A field missing from
        // the point reads as NaN and fails these comparisons too.
        EXPECT_TRUE(d >= 0 && d <= 4) << d;
        EXPECT_TRUE(q >= 3.5 && q <= 4.5) << q;
        EXPECT_EQ(d, std::round(d * 10) / 10);  // the double of a one-decimal text
        EXPECT_EQ(q, std::round(q * 10) / 10);
        ++seen[d];
        EXPECT_EQ(d, value_of(b.points[i], Field::D_Int_Err));
        EXPECT_EQ(q, value_of(b.points[i], Field::Power_Q_Max_Err));
        // Two seeds may still draw the same value at a point: with 41 possible values that is
        // about 1 in 41, or some 10 of 400 points. The bound of 300 leaves ample room for it.
        differing += d != value_of(other.points[i], Field::D_Int_Err) ? 1 : 0;
    }
    EXPECT_GT(differing, 300u);
    // Uniform over 0.0 .. 4.0 in steps of 0.1: nearly every one of the 41 values comes up,
    // the inner ones about 10 times each out of 400.
    EXPECT_GE(seen.size(), 38u);
}

// Holds because a sample uses up the same number of draws whether or not a field has a margin, so
// adding a margin does not shift the draws of the other fields.
TEST(RobustSamples, AFieldsValuesDoNotDependOnTheOtherMargins)
{
    auto base = v_actuated_base();
    const RobustDesign alone = design_of(*base, samples({{Field::Speed_Max_Err, 3}}, 50, 3));
    const RobustDesign with_others = design_of(
        *base,
        samples({{Field::Speed_Max_Err, 3}, {Field::D_Int_Err, 1}, {Field::Power_Q_Max_Err, 1}}, 50, 3));
    // Starts at 1 because the nominal point sets no field: both sides would be NaN there, and
    // EXPECT_EQ fails on two NaNs.
    for (size_t i = 1; i < alone.points.size(); ++i) {
        EXPECT_EQ(value_of(alone.points[i], Field::Speed_Max_Err),
                  value_of(with_others.points[i], Field::Speed_Max_Err));
    }
}

TEST(RobustSamples, UseTheStandardsGeneratorWithAPortableMapping)
{
    // The 10000th draw of a std::mt19937_64 seeded 5489 (its default seed) is fixed by the
    // C++ standard: 9981545732273789042. Three draws per sample, D_Int_Err first, so it is
    // the D_Int_Err value of sample 3334 (point 3334).
    auto base = v_actuated_base();  // D_Int_Err 2
    // Sample 3334 follows 3333 samples of three draws, 9999 in all, so its first draw is the
    // 10000th.
    const RobustDesign d = design_of(*base, samples({{Field::D_Int_Err, 2}}, 3334, 5489));
    // Dropping 11 bits leaves 53, as many as a double holds exactly, and the scaling by 2^-53 puts
    // u at 0 or above and below 1. Here u is about 0.5411.
    const double u = static_cast<double>(uint64_t{9981545732273789042u} >> 11) * 0x1.0p-53;
    // Counts in tenths, the box's one decimal: base 20, margin 20. With u at 0.5411 this is 20 +
    // 0.0822 * 20 = 21.64, rounded to 22, hence 2.2. Rounding whole tenths before dividing yields
    // the double nearest to the decimal text.
    const double expected = std::round(20 + (2 * u - 1) * 20) / 10;
    EXPECT_EQ(value_of(d.points[3334], Field::D_Int_Err), expected);
}

}  // namespace
