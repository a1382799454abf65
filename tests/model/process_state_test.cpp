#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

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
    EXPECT_EQ(ps.data_Point_Kz_out[4095], 0);
}

TEST(RoundHalfUp, SplitsLikeModf)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double x, rounded;
    } cases[] = {{0.5, 1},     {0.49, 0},      {0.49999999999999994, 0},
                 {2.5, 3},     {4095.4, 4095}, {4095.5, 4096},
                 {-0.5, -0.0}, {-2.7, -2},     {-1.5, -1},
                 {inf, inf},   {-inf, -inf},   {1e300, 1e300}};
    for (const auto& c : cases) {
        EXPECT_EQ(round_half_up(c.x), c.rounded) << c.x;
    }
    EXPECT_TRUE(std::isnan(round_half_up(std::numeric_limits<double>::quiet_NaN())));
}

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
