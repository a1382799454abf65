/*
 * Runs redraw_pass on a state filled as if a computation had just finished and checks both what it
 * returns (image, label text, optional readout, span texts) and what it changes in the state.
 * Redraw_Sign asks for a new range scan and i_mouse for a cursor readout; the tests vary these
 * requests and the array data to show which steps run and in which order.
 */
#include "ui/plot/redraw_pass.h"

#include <gtest/gtest.h>

#include "plot_test_support.h"
#include "ui/plot/named_colours.h"

using dc::plot::redraw_pass;
using dc::plot::RedrawResult;
namespace named_colour = dc::plot::named_colour;

using dc::model::Array_Size;
using dc::model::Calc_Done;
using dc::model::Lang_Cn;
using dc::model::Mouse_Moved;
using dc::model::ProcessState;
using dc::model::Show_Ctrl;
using dc::model::Show_Err;
using dc::model::Show_Out;
using dc::model::Show_Set;

namespace {

std::unique_ptr<ProcessState> computed_state()
{
    auto ps = make_state(1237, 542, 1);
    for (int i = 0; i < Array_Size; ++i) {
        // Alternating 0 and 1e-4 gives the span expected in textBox2. The response two lines below
        // climbs to 3.699 and then holds 3.7, which gives the 0.1 expected in textBox5.
        ps->data_Point_Kx_out[i] = (i % 2) * 1e-4;
        ps->data_Point_Ky_out[i] = 4095 - i;
        ps->data_Point_Kz_out[i] = 3.6 + (i < 100 ? i * 1e-3 : 0.1);
        ps->data_Point_Out[i] = 3.0 + i * 1e-4;
        ps->data_Point_Control_Error[i] = 1e-3;
    }
    ps->Select_Graph = Show_Err | Show_Ctrl | Show_Set | Show_Out;
    ps->Speed_Max = 80;
    ps->Power_Q_Max = 0.1665;
    ps->Marker = 0.5;
    ps->Mark = 2048;
    ps->mouseX_G = 700;  // away from the operating-point line at 618
    ps->mouseY_G = 271;
    ps->Free_Control = 42.25;
    ps->Redraw_Sign = true;  // as a finished computation leaves it
    ps->i_mouse = Calc_Done;
    return ps;
}

TEST(RedrawPass, AfterAComputationScansReadsOutDrawsAndFillsTheFields)
{
    auto ps = computed_state();
    const RedrawResult r = redraw_pass(*ps);

    EXPECT_FALSE(ps->Redraw_Sign);
    EXPECT_EQ(ps->i_mouse, 0);
    EXPECT_TRUE(ps->n1_Sign && ps->n2_Sign && ps->n4_Sign && ps->n5_Sign);
    EXPECT_EQ(r.image.size(), QSize(1237, 542));
    // 42.25 is exact in binary, so this pins the rounding of a tie: up to 42.3, not to the even
    // digit 42.2.
    EXPECT_EQ(r.label19, QStringLiteral("%: 42.3"));
    ASSERT_TRUE(r.readout);
    // Cursor column 700 divided by the step of 1237 / 4095 pixels per element is 2317.3, cut to
    // 2317.
    EXPECT_EQ(r.readout->label16, QStringLiteral("N: 2317"));
    // The readout ran after the range scan: it saw the response drawable and gave the noise.
    EXPECT_EQ(r.readout->textBox1, QStringLiteral("1.000E-003"));
    EXPECT_FALSE(r.spans.textBox1);
    EXPECT_EQ(r.spans.textBox2, QStringLiteral("1.00000E-004"));
    EXPECT_EQ(r.spans.textBox4, QStringLiteral("8.00000E+001"));
    EXPECT_EQ(r.spans.textBox5, QStringLiteral("1.00000E-001"));
    // Power_Q_Max of 0.1665 appears here multiplied by 60.
    EXPECT_EQ(r.spans.textBox8, QStringLiteral("9.99000E+000"));
    EXPECT_EQ(r.image.pixel(700, 1), named_colour::DarkBlue.rgba());
}

TEST(RedrawPass, CursorMoveReusesTheStoredRanges)
{
    auto ps = computed_state();
    // This first pass stores the ranges and clears both requests, so the second one below runs
    // with Redraw_Sign false.
    redraw_pass(*ps);
    const double max_n1 = ps->max_n1;

    // The arrays change without a new scan being asked for: the pass keeps the old ranges.
    ps->data_Point_Kx_out[5] = 7;
    // Either change would show if a scan ran: the 7 would raise max_n1, and a NaN at element 0
    // would clear n4_Sign.
    ps->data_Point_Kz_out[0] = std::numeric_limits<double>::quiet_NaN();
    ps->mouseX_G = 100;
    ps->i_mouse = Mouse_Moved;
    const RedrawResult r = redraw_pass(*ps);
    EXPECT_EQ(ps->max_n1, max_n1);
    EXPECT_TRUE(ps->n4_Sign);
    EXPECT_EQ(r.spans.textBox2, QStringLiteral("1.00000E-004"));
    EXPECT_EQ(r.image.pixel(100, 1), named_colour::DarkBlue.rgba());
    ASSERT_TRUE(r.readout);
    EXPECT_EQ(r.readout->label16, QStringLiteral("N: 331"));
}

TEST(RedrawPass, WithoutAReadoutRequestTheLabelsAreLeftAsTheyAre)
{
    auto ps = computed_state();
    // Redraw_Sign is still true, so the ranges are scanned as usual; only the readout is dropped.
    ps->i_mouse = 0;  // a resize, say
    const int32_t shift_x = ps->shift_x;
    const RedrawResult r = redraw_pass(*ps);
    EXPECT_FALSE(r.readout);
    EXPECT_EQ(ps->shift_x, shift_x);
    EXPECT_EQ(r.label19, QStringLiteral("%: 42.3"));
    EXPECT_EQ(r.image.size(), QSize(1237, 542));
}

TEST(RedrawPass, ResponseNotDrawableGetsTheErrorTextAfterTheReadout)
{
    auto ps = computed_state();
    ps->Select_Graph |= Lang_Cn;
    // The NaN at element 0 makes the response not drawable, so the readout leaves textBox1 empty
    // and the span texts supply it. Lang_Cn selects the Chinese wording; the two expected texts
    // differ by the space after the colon.
    ps->data_Point_Kz_out[0] = std::numeric_limits<double>::quiet_NaN();
    const RedrawResult r = redraw_pass(*ps);
    EXPECT_FALSE(ps->n4_Sign);
    ASSERT_TRUE(r.readout);
    EXPECT_FALSE(r.readout->textBox1);
    EXPECT_EQ(r.spans.textBox1, QStringLiteral("错误:0E+000"));
    EXPECT_EQ(r.spans.textBox5, QStringLiteral("错误: 0E+000"));
}

}  // namespace
