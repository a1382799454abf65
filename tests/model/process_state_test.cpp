/*
 * Pins what a fresh ProcessState holds and how the two helpers round_half_up and code_from_double
 * turn a double into a whole number and then into a code from 0 to 4095. Rounding is checked
 * twice, first against a short table worked by hand, then bit for bit against a version built on
 * modf. The code helper is tested at the top of its range and with values that no integer can
 * hold.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "model/process_state.h"

using dc::model::code_from_double;
using dc::model::ProcessState;
using dc::model::round_half_up;

namespace {

// The window's instance and every fresh state a study makes start like this.
TEST(ProcessState, StartsZeroFilledButForTheRedrawRequest)
{
    const auto fresh = std::make_unique<ProcessState>();
    const ProcessState& ps = *fresh;
    EXPECT_TRUE(ps.Redraw_Sign);
    EXPECT_EQ(ps.Select_Graph, 0u);
    EXPECT_EQ(ps.D_Ext, 0);
    EXPECT_EQ(ps.Run_Calc, 0u);
    // The last of 4096 elements shows that the zero fill reaches the end of the array.
    EXPECT_EQ(ps.data_Point_Kz_out[4095], 0);
}

// The fraction keeps the sign of x, so a negative value never reaches the 0.5 test and is simply
// cut toward zero: -2.7 gives -2 and -1.5 gives -1, while 2.5 gives 3.
TEST(RoundHalfUp, SplitsLikeModf)
{
    const double inf = std::numeric_limits<double>::infinity();
    // 0.49999999999999994 is the largest double below 0.5. Computing floor(x + 0.5) would fail
    // here, because the sum itself rounds to 1.
    const struct {
        double x, rounded;
    } cases[] = {{0.5, 1},     {0.49, 0},      {0.49999999999999994, 0},
                 {2.5, 3},     {4095.4, 4095}, {4095.5, 4096},
                 {-0.5, -0.0}, {-2.7, -2},     {-1.5, -1},
                 {inf, inf},   {-inf, -inf},   {1e300, 1e300}};
    for (const auto& c : cases) {
        // This comparison takes -0.0 and 0 as equal; the sign of a zero is checked only by the
        // bitwise test below.
        EXPECT_EQ(round_half_up(c.x), c.rounded) << c.x;
    }
    EXPECT_TRUE(std::isnan(round_half_up(std::numeric_limits<double>::quiet_NaN())));
}

// The split written out with modf, as the model first had it: the same bits for every double,
// signed zeros included, near and beyond 2^52 where every double is whole, and for random ones.
TEST(RoundHalfUp, GivesModfsBitsEverywhere)
{
    const auto by_modf = [](double x) {
        double n = 0;
        const double f = std::modf(x, &n);
        return f >= 0.5 ? n + 1 : n;
    };
    const auto bits = [](double x) { return std::bit_cast<uint64_t>(x); };
    const double two_52 = 4503599627370496.0;
    std::vector<double> xs = {0.0,
                              -0.0,
                              -0.3,
                              0.3,
                              -0.5,
                              1.5,
                              -1.5,
                              std::nextafter(0.5, 0.0),
                              two_52 - 0.5,
                              two_52 - 1.5,
                              two_52,
                              two_52 + 1,
                              -(two_52 - 0.5),
                              9.1e15,
                              std::numeric_limits<double>::denorm_min(),
                              -std::numeric_limits<double>::denorm_min(),
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::lowest()};
    std::mt19937_64 random(20261220);
    for (int i = 0; i < 200000; ++i) {
        xs.push_back(std::bit_cast<double>(random()));  // every exponent, NaNs too
        xs.push_back(std::uniform_real_distribution<double>(-5000.0, 5000.0)(random));
    }
    for (const double x : xs) {
        const double ours = round_half_up(x);
        const double theirs = by_modf(x);
        // NaNs need their own branch, since only their being NaN is required, not their payload
        // bits.
        if (std::isnan(theirs)) {
            EXPECT_TRUE(std::isnan(ours)) << x;
        } else {
            ASSERT_EQ(bits(ours), bits(theirs)) << std::hexfloat << x;
        }
    }
}

// Converting NaN, infinity or 1e300 straight to an integer is undefined in C++, so these must be
// caught before the cast. NaN also fails every ordered comparison, so a plain "greater than 4095"
// check would let it through.
TEST(CodeFromDouble, TopAndNotANumberBecome4095)
{
    EXPECT_EQ(code_from_double(4095), 4095u);
    EXPECT_EQ(code_from_double(4096), 4095u);
    EXPECT_EQ(code_from_double(std::numeric_limits<double>::infinity()), 4095u);
    EXPECT_EQ(code_from_double(std::numeric_limits<double>::quiet_NaN()), 4095u);
    EXPECT_EQ(code_from_double(1e300), 4095u);
    EXPECT_EQ(code_from_double(0), 0u);
    EXPECT_EQ(code_from_double(1552), 1552u);
}

}  // namespace
