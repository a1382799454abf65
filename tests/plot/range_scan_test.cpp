/*
 * Checks range_scan on process states whose four arrays are filled by hand: the minimum, maximum
 * and span it stores for each array, and the flag that says whether the array can be drawn. Most
 * tests start from the ramps of fill_ramps, disturb one or more elements, scan, and compare the
 * stored fields. The parameterized cases reach the fields through range_fields, so one test body
 * serves all four arrays.
 */
#include "ui/plot/range_scan.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>

#include "plot_test_support.h"

using dc::plot::range_scan;

using dc::model::Array_Size;
using dc::model::ProcessState;

namespace {

constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr double inf_value = std::numeric_limits<double>::infinity();

// The four drawable arrays with their range fields, in the order of the scan.
struct RangeFields {
    // The pointers lead into the ProcessState given to range_fields, so they are valid only while
    // that state lives, and they show new values after a later scan.
    double* data;
    double* max;
    double* min;
    double* span;
    bool* drawable;
};

// The number is the suffix of the fields, which skips 3. Any value other than 1, 2 or 4 selects
// the n5 set, so a mistyped number would quietly test that one.
RangeFields range_fields(ProcessState& ps, int which)
{
    switch (which) {
    case 1:
        return {ps.data_Point_Kx_out, &ps.max_n1, &ps.min_n1, &ps.n1_Scale, &ps.n1_Sign};
    case 2:
        return {ps.data_Point_Ky_out, &ps.max_n2, &ps.min_n2, &ps.n2_Scale, &ps.n2_Sign};
    case 4:
        return {ps.data_Point_Kz_out, &ps.max_n4, &ps.min_n4, &ps.n4_Scale, &ps.n4_Sign};
    default:
        return {ps.data_Point_Out, &ps.max_n5, &ps.min_n5, &ps.n5_Scale, &ps.n5_Sign};
    }
}

// Every array gets a usable range that differs from array to array, so that a mix-up
// of fields shows.
void fill_ramps(ProcessState& ps)
{
    // Over elements 0 to 4095 the ranges are -0.001 to 0.003095, 4095 down to 0, 3.6 to 4.59 and
    // 2.0 to 4.0475. The second ramp falls, so its maximum sits at element 0 and its minimum at
    // the last one.
    for (int i = 0; i < Array_Size; ++i) {
        ps.data_Point_Kx_out[i] = -0.001 + i * 1e-6;
        ps.data_Point_Ky_out[i] = 4095 - i;
        ps.data_Point_Kz_out[i] = 3.6 + (i % 100) * 0.01;
        ps.data_Point_Out[i] = 2.0 + i * 0.0005;
    }
}

TEST(RangeScan, FindsExtremesAndSpansOfEachArray)
{
    auto ps = make_state();
    fill_ramps(*ps);
    ps->data_Point_Kx_out[700] = -0.5;  // a minimum inside the array
    ps->data_Point_Out[12] = 9.0;       // a maximum inside the array
    ps->Redraw_Sign = true;
    range_scan(*ps);

    EXPECT_FALSE(ps->Redraw_Sign);
    EXPECT_EQ(ps->min_n1, -0.5);
    // Repeats the arithmetic of fill_ramps for the last element, so the comparison can be exact; a
    // rounded literal such as 0.003095 might differ in the last bit.
    EXPECT_EQ(ps->max_n1, -0.001 + 4095 * 1e-6);
    EXPECT_EQ(ps->n1_Scale, ps->max_n1 - ps->min_n1);
    EXPECT_EQ(ps->min_n2, 0);
    EXPECT_EQ(ps->max_n2, 4095);
    EXPECT_EQ(ps->n2_Scale, 4095);
    EXPECT_EQ(ps->min_n4, 3.6);
    EXPECT_EQ(ps->max_n4, 3.6 + 99 * 0.01);
    EXPECT_EQ(ps->n4_Scale, ps->max_n4 - ps->min_n4);
    EXPECT_EQ(ps->min_n5, 2.0);
    EXPECT_EQ(ps->max_n5, 9.0);
    EXPECT_EQ(ps->n5_Scale, 7.0);
    EXPECT_TRUE(ps->n1_Sign && ps->n2_Sign && ps->n4_Sign && ps->n5_Sign);
}

TEST(RangeScan, ConstantResponseIsRaisedToATenthButOtherConstantArraysAreNotDrawable)
{
    auto ps = make_state();
    for (int i = 0; i < Array_Size; ++i) {
        ps->data_Point_Kx_out[i] = 0.25;
        ps->data_Point_Ky_out[i] = 2000;
        ps->data_Point_Kz_out[i] = 3.6;
        ps->data_Point_Out[i] = 1.5;
    }
    range_scan(*ps);
    EXPECT_TRUE(ps->n4_Sign);
    // Only the span is raised: maximum and minimum both stay 3.6, so for this array n4_Scale need
    // not equal their difference.
    EXPECT_EQ(ps->n4_Scale, 0.1);
    EXPECT_EQ(ps->max_n4, 3.6);
    EXPECT_EQ(ps->min_n4, 3.6);
    for (int which : {1, 2, 5}) {
        const RangeFields f = range_fields(*ps, which);
        EXPECT_FALSE(*f.drawable) << which;
        EXPECT_EQ(*f.span, 0) << which;
    }
}

TEST(RangeScan, NearlyFlatResponseIsRaisedButAWiderOneKeepsItsSpan)
{
    auto ps = make_state();
    fill_ramps(*ps);
    for (int i = 0; i < Array_Size; ++i) {
        // Alternates between 3.6 and 3.65, a span of about 0.05 and so below the 0.1 floor.
        ps->data_Point_Kz_out[i] = 3.6 + (i % 2) * 0.05;
    }
    range_scan(*ps);
    EXPECT_EQ(ps->n4_Scale, 0.1);
    EXPECT_NEAR(ps->max_n4 - ps->min_n4, 0.05, 1e-12);

    // One element at 3.8 widens the span to about 0.2, above the floor, while the even elements
    // still hold the minimum of 3.6. The second scan must also drop the 0.1 stored by the first.
    ps->data_Point_Kz_out[9] = 3.8;
    range_scan(*ps);
    EXPECT_EQ(ps->n4_Scale, 3.8 - 3.6);
}

// A bad element put into one array at one index, and what the scan makes of that array.
struct BadElementCase {
    // Becomes the suffix of the generated test name, so it must be unique and made of characters
    // that GoogleTest accepts there.
    const char* name;
    int array;
    int index;
    double value;
    bool drawable;
};

void PrintTo(const BadElementCase& c, std::ostream* os) { *os << c.name; }

class RangeScanBadElement : public ::testing::TestWithParam<BadElementCase> {};

TEST_P(RangeScanBadElement, DecidesTheDrawableFlag)
{
    const BadElementCase& c = GetParam();
    auto ps = make_state();
    fill_ramps(*ps);
    // Flags left over from an earlier scan must not survive.
    ps->n1_Sign = ps->n2_Sign = ps->n4_Sign = ps->n5_Sign = true;
    // A fresh state holds zeros, so without this the check for a span of 0 would pass even if the
    // scan never wrote the field.
    ps->n1_Scale = ps->n2_Scale = ps->n4_Scale = ps->n5_Scale = 1;
    const RangeFields f = range_fields(*ps, c.array);
    f.data[c.index] = c.value;
    range_scan(*ps);

    EXPECT_EQ(*f.drawable, c.drawable);
    if (!c.drawable) {
        EXPECT_EQ(*f.span, 0);
    } else {
        EXPECT_TRUE(std::isfinite(*f.span));
        EXPECT_NE(*f.span, 0);
    }
    // The other three arrays still hold their ramps; a flag cleared here would mean that one
    // array's bad element leaked into another's result.
    for (int other : {1, 2, 4, 5}) {
        if (other != c.array) {
            EXPECT_TRUE(*range_fields(*ps, other).drawable) << other;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RangeScanBadElement,
    ::testing::Values(BadElementCase{"ErrorNanAtZero", 1, 0, nan_value, false},
                      BadElementCase{"ActuatorNanAtZero", 2, 0, nan_value, false},
                      BadElementCase{"ResponseNanAtZero", 4, 0, nan_value, false},
                      BadElementCase{"CharacteristicNanAtZero", 5, 0, nan_value, false},
                      // Elsewhere a NaN never replaces an extreme.
                      BadElementCase{"ErrorNanInside", 1, 1000, nan_value, true},
                      BadElementCase{"ResponseNanInside", 4, 4095, nan_value, true},
                      BadElementCase{"ErrorInfinite", 1, 17, inf_value, false},
                      BadElementCase{"ActuatorMinusInfinite", 2, 4095, -inf_value, false},
                      // Even the response's raise to 0.1 leaves an infinite span unusable.
                      BadElementCase{"ResponseInfinite", 4, 2000, inf_value, false},
                      BadElementCase{"ResponseInfiniteAtZero", 4, 0, -inf_value, false},
                      BadElementCase{"CharacteristicInfinite", 5, 3, inf_value, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Comparisons with NaN are false, so extremes that start from a NaN at element 0 are not replaced
// by later elements.
TEST(RangeScan, NanAtElementZeroKeepsBothExtremesNan)
{
    auto ps = make_state();
    fill_ramps(*ps);
    ps->data_Point_Kx_out[0] = nan_value;
    range_scan(*ps);
    EXPECT_TRUE(std::isnan(ps->max_n1));
    EXPECT_TRUE(std::isnan(ps->min_n1));
}

// The smallest positive double less 0 is exact and not zero, so the array counts as drawable. A
// test against a small tolerance instead of zero would fail here.
TEST(RangeScan, SubnormalSpanIsDrawable)
{
    auto ps = make_state();
    fill_ramps(*ps);
    for (int i = 0; i < Array_Size; ++i) {
        ps->data_Point_Out[i] = 0;
    }
    ps->data_Point_Out[5] = std::numeric_limits<double>::denorm_min();
    range_scan(*ps);
    EXPECT_TRUE(ps->n5_Sign);
    EXPECT_EQ(ps->n5_Scale, std::numeric_limits<double>::denorm_min());
}

}  // namespace
