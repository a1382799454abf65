/*
 * Checks what a readout at a given mouse position shows and what it leaves in the shared
 * ProcessState. Each test prepares a state, stores a pixel in mouseX_G and mouseY_G and calls
 * cursor_readout, which returns the texts, colours and label positions and also updates shift_x,
 * shift_y, Sign_Move and i_mouse in that state. code_under_cursor turns the same pixel into the
 * array index whose values the texts show. The placement tests call the readout repeatedly on one
 * state, because the previous offset decides the next one.
 */
#include "ui/plot/cursor_readout.h"

#include <gtest/gtest.h>

#include <ostream>

#include <limits>
#include <vector>

#include "plot_test_support.h"
#include "ui/plot/named_colours.h"

using dc::plot::code_under_cursor;
using dc::plot::cursor_readout;
using dc::plot::FloatingLabel;
using dc::plot::ReadoutTexts;
namespace named_colour = dc::plot::named_colour;

using dc::model::Calc_Done;
using dc::model::Lang_Changed;
using dc::model::Lang_Cn;
using dc::model::Mode_Q;
using dc::model::Mouse_Moved;
using dc::model::ProcessState;

namespace {

// A stored position as the mouse handlers keep it: the toolkit's signed pixel in an unsigned field.
uint32_t stored(int32_t pixel) { return static_cast<uint32_t>(pixel); }

// ---- Placement with hysteresis ----------------------------------------------------------

TEST(CursorReadout, HorizontalOffsetKeepsItsSideInsideTheBand)
{
    // With a width and height of 1000, ten pixels are one percent, so the limits of the band and
    // the rounding at half a percent can be hit exactly.
    auto ps = make_state(1000, 1000);
    ps->mouseY_G = 100;
    // Rounded percentages of the width, and shift_x after each readout.
    const std::vector<std::pair<int32_t, int32_t>> path = {
        {650, 0},  // 65 %: the start value 0 is kept
        {600, 55},   {680, 55},   {700, 55},   {710, -285},
        {680, -285}, {650, -285}, {645, -285},  // 64.5 rounds up to 65
        {644, 55},                              // 64.4 rounds to 64
    };
    // The order of the path matters, since shift_x carries over from step to step. Above 70 % the
    // offset becomes -285, below 65 % it becomes 55, and from 65 to 70 % it stays as it was: 680
    // gives 55 when reached from 600 but -285 when reached from 710. The pixel 645 also pins the
    // rounding: half to even would make 64 of 64.5 and flip the side too early.
    for (auto [x, expected] : path) {
        ps->mouseX_G = stored(x);
        ps->i_mouse = Mouse_Moved;
        const ReadoutTexts r = cursor_readout(*ps);
        EXPECT_EQ(ps->shift_x, expected) << x;
        EXPECT_EQ(r.label5.position.x(), expected + x) << x;
    }
}

TEST(CursorReadout, VerticalOffsetKeepsItsSideInsideTheBand)
{
    auto ps = make_state(1000, 1000);
    ps->mouseX_G = 100;
    const std::vector<std::pair<int32_t, int32_t>> path = {
        {500, 0},  // mid-height at start: 50 % keeps 0
        {440, 170}, {480, 170}, {500, 170}, {510, -50},
        {460, -50}, {450, -50}, {445, -50},  // 44.5 rounds up to 45
        {444, 170},
    };
    // The vertical band runs from 45 to 50 %: below it the offset is 170, above it -50. Pixel 500
    // therefore shows 0, then 170, depending on what came before. i_mouse is not raised again
    // between the steps, so the placement has to follow from the position alone.
    for (auto [y, expected] : path) {
        ps->mouseY_G = stored(y);
        const ReadoutTexts r = cursor_readout(*ps);
        EXPECT_EQ(ps->shift_y, expected) << y;
        EXPECT_EQ(r.label5.position.y(), expected + y) << y;
    }
}

TEST(CursorReadout, FirstReadoutAtTheLoadPosition)
{
    // The load step puts the cursor at (trunc(1237 x 0.5), 542 / 2).
    auto ps = make_state(1237, 542);
    ps->mouseX_G = 618;
    ps->mouseY_G = 271;
    const ReadoutTexts r = cursor_readout(*ps);
    // 618 of 1237 rounds to 50 %, which is left of the horizontal band, so the offset is set to 55
    // at once. 271 of 542 is exactly 50 %, still inside the vertical band, so the starting 0
    // stays.
    EXPECT_EQ(ps->shift_x, 55);
    EXPECT_EQ(ps->shift_y, 0);
    // Stacked 24 pixels apart, in window coordinates.
    const FloatingLabel* const labels[] = {&r.label5,  &r.label3,  &r.label7,
                                           &r.label15, &r.label20, &r.label22};
    // The array holds the labels in their order from top to bottom, which is not the order of
    // their numbers. x is 618 + 55 = 673 in each row, and y runs from 271 to 391.
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(labels[row]->position, QPoint(673, 271 + 24 * row)) << row;
    }
}

// ---- Code under the cursor and Sign_Move ------------------------------------------------

TEST(CursorReadout, CodeUnderTheCursor)
{
    auto ps = make_state(1237, 542, 1);
    // The code is x times 4095 over the width, cut to a whole number: 618 x 4095 / 1237 = 2045.9
    // gives 2045. The last pixel, 1236, gives 4091, so full scale is not reached inside the plot.
    // Here raw and index agree because no code lies outside the arrays.
    for (auto [x, code] : {std::pair{0, 0}, {618, 2045}, {1236, 4091}}) {
        ps->mouseX_G = stored(x);
        EXPECT_EQ(code_under_cursor(*ps).raw, code) << x;
        EXPECT_EQ(code_under_cursor(*ps).index, code) << x;
    }
    // Zoom 50: the codes 0 to 81 across the plot.
    ps->Scale_M = 50;
    // Zoom divides the range: 4095 / 50 = 81.9 codes over 1237 pixels. Pixel 16 gives 1.06 and
    // pixel 15 gives 0.99, so the step from code 0 to code 1 lies between them.
    ps->mouseX_G = 1236;
    EXPECT_EQ(code_under_cursor(*ps).index, 81);
    ps->mouseX_G = 16;
    EXPECT_EQ(code_under_cursor(*ps).index, 1);
    ps->mouseX_G = 15;
    EXPECT_EQ(code_under_cursor(*ps).index, 0);
}

TEST(CursorReadout, SignMoveCountsBothEndsOfTheStableRangeAsInside)
{
    auto ps = make_state(1237, 542, 1);
    ps->mouseX_G = 400;
    const int32_t code = code_under_cursor(*ps).index;
    // The ranges below are built around this code, so a wrong value stops the test here instead of
    // producing misleading verdicts.
    ASSERT_EQ(code, 1324);
    // (Begin_Mark, End_Mark) around the code under the cursor, and the verdict.
    const struct {
        int32_t begin, end;
        uint32_t sign_move;
    } cases[] = {
        {code, code + 10, 0},     {code - 10, code, 0},     {code, code, 0},
        {code + 1, code + 10, 1}, {code - 10, code - 1, 1}, {0, 0, 1},
    };
    // Sign_Move is 0 when the code lies in Begin_Mark..End_Mark with both ends included, and 1
    // otherwise. So 1324..1334 and even 1324..1324 accept code 1324, while 1325..1334 refuses it.
    for (const auto& c : cases) {
        ps->Begin_Mark = c.begin;
        ps->End_Mark = c.end;
        // Raised again on each pass because the readout clears it; without this the check for 0
        // below would prove nothing after the first pass.
        ps->i_mouse = Mouse_Moved;
        cursor_readout(*ps);
        EXPECT_EQ(ps->Sign_Move, c.sign_move) << c.begin << ".." << c.end;
        EXPECT_EQ(ps->i_mouse, 0);
    }
}

TEST(CursorReadout, ZoomFiftyReadsTheCodesAtTheLeft)
{
    auto ps = make_state(1237, 542, 50);
    // Chosen to give a round speed: 4000 / 4095 x 81.9 = 80.0. The value sits at element 81 only,
    // so the text also proves which element was read.
    ps->data_Point_Ky_out[81] = 4000;
    ps->Speed_Max = 81.9;
    ps->Begin_Mark = 0;
    ps->End_Mark = 81;
    ps->mouseX_G = 1236;
    const ReadoutTexts r = cursor_readout(*ps);
    EXPECT_EQ(r.label16, QStringLiteral("N: 81"));
    EXPECT_EQ(r.label7.text.text, QStringLiteral("V, m/min: 80.0"));
    EXPECT_EQ(r.label8, QStringLiteral("Scale: 50"));
    EXPECT_EQ(ps->Sign_Move, 0u);
}

// Beyond the plot's edges (a button held) the readout reads the nearest element and
// refuses a pick there.
struct BeyondCase {
    const char* name;
    int32_t x, y;
    // The element that must be read: 0 or 4095, the nearer end of the arrays.
    int32_t index;
    int32_t shift_x, shift_y;
};

// GoogleTest finds this overload by argument type and prints the case's name in failure messages;
// without it the struct would be shown as raw bytes.
void PrintTo(const BeyondCase& c, std::ostream* os) { *os << c.name; }

class CursorBeyondThePlot : public ::testing::TestWithParam<BeyondCase> {};

TEST_P(CursorBeyondThePlot, ReadsInsideTheArrays)
{
    const BeyondCase& c = GetParam();
    auto ps = make_state(1237, 542, 1);
    // The stable range covers every element, so the clamped index is always inside it. Sign_Move
    // must still be 1, which means the verdict cannot rest on the clamped index alone.
    ps->Begin_Mark = 0;
    ps->End_Mark = 4095;
    ps->n4_Sign = true;
    // Opposite signs at the two ends let the error text show which end was read.
    ps->data_Point_Kx_out[0] = -2;
    ps->data_Point_Kx_out[4095] = 2;
    ps->mouseX_G = stored(c.x);
    ps->mouseY_G = stored(c.y);
    const ReadoutTexts r = cursor_readout(*ps);
    EXPECT_EQ(code_under_cursor(*ps).index, c.index);
    EXPECT_EQ(ps->Sign_Move, 1u);
    EXPECT_EQ(r.label16, QStringLiteral("N: %1").arg(c.index));
    EXPECT_EQ(r.label5.text.text, c.index == 0 ? QStringLiteral("Error, mm: -2.000E+000")
                                               : QStringLiteral("Error, mm:  2.000E+000"));
    EXPECT_EQ(ps->shift_x, c.shift_x);
    EXPECT_EQ(ps->shift_y, c.shift_y);
    // The sum stays within int even for the extreme positions, because the offset points back
    // towards the plot: the smallest value gets 55 added, the largest gets 285 or 50 taken off.
    EXPECT_EQ(r.label5.position, QPoint(c.x + c.shift_x, c.y + c.shift_y));
}

// The offsets follow the same bands as inside the plot: -5 is below 65 % and gives 55, 1500 is 121
// % and gives -285, and y = 100 is 18 % and gives 170. The two extreme cases would overflow if a
// position were multiplied by 100 or 4095 in 32 bits.
INSTANTIATE_TEST_SUITE_P(Cases, CursorBeyondThePlot,
                         ::testing::Values(BeyondCase{"LeftOfThePlot", -5, 100, 0, 55, 170},
                                           BeyondCase{"FarLeftAndAbove", -100000, -300, 0, 55, 170},
                                           BeyondCase{"RightOfThePlot", 1500, 100, 4095, -285, 170},
                                           BeyondCase{"BelowAndFarRight", 1000000, 2000, 4095, -285, -50},
                                           BeyondCase{"MostNegative", std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::min(), 0, 55, 170},
                                           BeyondCase{"MostPositive", std::numeric_limits<int32_t>::max(),
                                                      std::numeric_limits<int32_t>::max(), 4095, -285, -50}),
                         [](const auto& info) { return std::string(info.param.name); });

// Being right of the plot is not enough for a refusal. At zoom 50, pixel 1300 gives 1300 x 81.9 /
// 1237 = 86.07, a code that exists in the arrays, so it is read unclamped and can be picked.
TEST(CursorReadout, BeyondTheRightEdgeAtZoomFiftyStaysAPickableCode)
{
    auto ps = make_state(1237, 542, 50);
    ps->Begin_Mark = 0;
    ps->End_Mark = 4095;
    ps->mouseX_G = 1300;
    cursor_readout(*ps);
    EXPECT_EQ(code_under_cursor(*ps).index, 86);
    EXPECT_EQ(ps->Sign_Move, 0u);
}

// ---- Texts and colours ------------------------------------------------------------------

// Cursor at the load position over a state with known values at code 2045 and at Mark 2048.
std::unique_ptr<ProcessState> readout_state(bool mode_q, bool chinese)
{
    auto ps = make_state(1237, 542, 1);
    ps->Select_Graph = (mode_q ? Mode_Q : 0) | (chinese ? Lang_Cn : 0);
    ps->mouseX_G = 618;
    ps->mouseY_G = 271;
    ps->Mark = 2048;
    ps->Speed_Max = 80;
    ps->Power_Q_Max = 0.1665;
    // The values differ between the arrays, and between 2045 and 2048, so a text taken from the
    // wrong array or the wrong code shows up as a wrong number.
    ps->data_Point_Kx_out[2045] = -1.5e-4;
    ps->data_Point_Ky_out[2045] = 2000;
    ps->data_Point_Ky_out[2048] = 2010;
    ps->data_Point_Kz_out[2045] = 3.6012;
    ps->data_Point_Out[2045] = 3.59;
    ps->data_Point_Control_Error[2045] = -1;  // saturated there
    ps->data_Point_Control_Error[2048] = 2.5e-3;
    ps->n4_Sign = true;
    // Mouse_Moved is left out on purpose: the texts must be complete, and both of these flags
    // cleared, without it.
    ps->i_mouse = Calc_Done | Lang_Changed;
    return ps;
}

// The expected texts, each field named after the ReadoutTexts member it is compared with. The
// cases fill the fields by position, so a changed order here must be repeated in every case below.
struct TextsCase {
    const char* name;
    bool mode_q, chinese;
    const char *label5, *label3, *label7, *label15, *label20, *label22;
    const char *label17, *label18, *label8, *label21;
    const char *button1, *checkBox2, *checkBox6, *checkBox8, *checkBox3, *checkBox4;
};

void PrintTo(const TextsCase& c, std::ostream* os) { *os << c.name; }

class CursorReadoutTexts : public ::testing::TestWithParam<TextsCase> {};

TEST_P(CursorReadoutTexts, FollowModeAndLanguage)
{
    const TextsCase& c = GetParam();
    auto ps = readout_state(c.mode_q, c.chinese);
    const ReadoutTexts r = cursor_readout(*ps);

    // The expected texts are narrow literals with Chinese characters, so they have to be decoded
    // as UTF-8 before the comparison.
    const auto u = [](const char* s) { return QString::fromUtf8(s); };
    EXPECT_EQ(r.label5.text.text, u(c.label5));
    EXPECT_EQ(r.label3.text.text, u(c.label3));
    EXPECT_EQ(r.label7.text.text, u(c.label7));
    EXPECT_EQ(r.label15.text.text, u(c.label15));
    EXPECT_EQ(r.label20.text.text, u(c.label20));
    EXPECT_EQ(r.label22.text.text, u(c.label22));
    EXPECT_EQ(r.label17.text, u(c.label17));
    EXPECT_EQ(r.label18.text, u(c.label18));
    EXPECT_EQ(r.label8, u(c.label8));
    EXPECT_EQ(r.label16, QStringLiteral("N: 2045"));
    EXPECT_EQ(r.label21, u(c.label21));
    EXPECT_EQ(r.button1, u(c.button1));
    EXPECT_EQ(r.checkBox2, u(c.checkBox2));
    EXPECT_EQ(r.checkBox6, u(c.checkBox6));
    EXPECT_EQ(r.checkBox8, u(c.checkBox8));
    EXPECT_EQ(r.checkBox3, u(c.checkBox3));
    EXPECT_EQ(r.checkBox4, u(c.checkBox4));
    // Taken at Mark, not under the cursor, where the same array holds -1.
    EXPECT_EQ(r.textBox1, QStringLiteral("2.500E-003"));

    // Q is always DarkRed and V ForestGreen; the other labels keep the colours they were made with.
    const QColor set_colour = c.mode_q ? named_colour::ForestGreen : named_colour::DarkRed;
    const QColor actuator_colour = c.mode_q ? named_colour::DarkRed : named_colour::ForestGreen;
    EXPECT_EQ(r.label3.text.colour, set_colour);
    EXPECT_EQ(r.label17.colour, set_colour);
    EXPECT_EQ(r.label7.text.colour, actuator_colour);
    EXPECT_EQ(r.label18.colour, actuator_colour);
    for (const FloatingLabel* fixed : {&r.label5, &r.label15, &r.label20, &r.label22}) {
        EXPECT_FALSE(fixed->text.colour) << fixed->text.text.toStdString();
    }
    EXPECT_EQ(ps->i_mouse, 0);
}

// label3 and label7 belong to the cursor, label17 and label18 to Mark: 2045 / 4095 is 49.9 % and
// 2048 / 4095 is 50.0 %. The actuator value is scaled by the maximum of its mode: 2000 / 4095 x 80
// = 39.1 for V, 2000 / 4095 x 0.1665 = 8.1319E-002 for Q. Switching the mode swaps V and Q in the
// names, and the language changes the words but not the numbers.
INSTANTIATE_TEST_SUITE_P(
    Cases, CursorReadoutTexts,
    ::testing::Values(TextsCase{"VActuatedEnglish", false, false, "Error, mm: -1.500E-004", "Q, %: 49.9",
                                "V, m/min: 39.1", "Output, mm:  3.601E+000", "D(V), mm: 3.590E+000",
                                "Noise, mm: -1.000E+000", "Q Set, %,: 50.0", "V, m/min: 39.3", "Scale: 1",
                                "Noise:", "File", "Err.", "中文", "Out. change", "V", "Q"},
                      TextsCase{"VActuatedChinese", false, true, "错误, mm: -1.500E-004", "Q, %: 49.9",
                                "V, m/min: 39.1", "输出, mm:  3.601E+000", "D(V), mm: 3.590E+000",
                                "噪音, mm: -1.000E+000", "Q 设置, %: 50.0", "V, m/min: 39.3", "刻度: 1",
                                "噪音:", "写入文件", "错误", "En", "输出变化", "V", "Q"},
                      TextsCase{"QActuatedEnglish", true, false, "Error, mm: -1.500E-004", "V, %: 49.9",
                                "Q, m^3/min: 8.1319E-002", "Output, mm:  3.601E+000", "D(Q), mm: 3.590E+000",
                                "Noise, mm: -1.000E+000", "V Set, %,: 50.0", "Q, m^3/min: 8.1725E-002",
                                "Scale: 1", "Noise:", "File", "Err.", "中文", "Out. change", "Q", "V"},
                      TextsCase{"QActuatedChinese", true, true, "错误, mm: -1.500E-004", "V, %: 49.9",
                                "Q, m^3/min: 8.1319E-002", "输出, mm:  3.601E+000", "D(Q), mm: 3.590E+000",
                                "噪音, mm: -1.000E+000", "V 设置, %: 50.0", "Q, m^3/min: 8.1725E-002",
                                "刻度: 1", "噪音:", "写入文件", "错误", "En", "输出变化", "Q", "V"}),
    [](const auto& info) { return std::string(info.param.name); });

// Percentages are of full scale, 4095 codes. At code 2045 a division by 4096 would show the
// same digits; at 2992 it shows 73.0 instead of 73.1.
TEST(CursorReadout, PercentOfACodeIsOfFullScale)
{
    for (const bool mode_q : {false, true}) {
        auto ps = readout_state(mode_q, false);
        // 904 x 4095 / 1237 = 2992.7, so the cursor is on code 2992. Mark gets the same code,
        // which makes both percentages, label3 and label17, test the divisor.
        ps->mouseX_G = 904;
        ps->Mark = 2992;
        const ReadoutTexts r = cursor_readout(*ps);
        ASSERT_EQ(r.label16, QStringLiteral("N: 2992"));
        EXPECT_EQ(r.label3.text.text, mode_q ? QStringLiteral("V, %: 73.1") : QStringLiteral("Q, %: 73.1"));
        EXPECT_EQ(r.label17.text,
                  mode_q ? QStringLiteral("V Set, %,: 73.1") : QStringLiteral("Q Set, %,: 73.1"));
    }
}

TEST(CursorReadout, SignFormatsTakeOneBlankForNegativeValuesOnly)
{
    struct SignCase {
        double value;
        const char* error_text;
        const char* output_text;
    };
    // The blank after the colon is followed by a minus sign or by a second blank in its place, so
    // the digits line up. Negative zero counts as not negative and must show no minus sign.
    const SignCase cases[] = {
        {-0.25, "Error, mm: -2.500E-001", "Output, mm: -2.500E-001"},
        {0.0, "Error, mm:  0.000E+000", "Output, mm:  0.000E+000"},
        {-0.0, "Error, mm:  0.000E+000", "Output, mm:  0.000E+000"},
        {0.25, "Error, mm:  2.500E-001", "Output, mm:  2.500E-001"},
    };
    auto ps = readout_state(false, false);
    for (const SignCase& c : cases) {
        ps->data_Point_Kx_out[2045] = c.value;
        ps->data_Point_Kz_out[2045] = c.value;
        const ReadoutTexts r = cursor_readout(*ps);
        EXPECT_EQ(r.label5.text.text, QString::fromUtf8(c.error_text)) << c.value;
        EXPECT_EQ(r.label15.text.text, QString::fromUtf8(c.output_text)) << c.value;
    }
    // Not a number counts as not negative: two blanks, then the locale's word.
    ps->data_Point_Kx_out[2045] = std::numeric_limits<double>::quiet_NaN();
    const QString not_a_number = cursor_readout(*ps).label5.text.text;
    EXPECT_TRUE(not_a_number.startsWith(QStringLiteral("Error, mm:  ")));
    // "Error, mm:" and its two blanks fill the positions 0 to 11, so the word has to start at 12.
    // The word itself is left open because it depends on the locale.
    EXPECT_NE(not_a_number.at(12), QLatin1Char(' '));
}

TEST(CursorReadout, LeavesTextBox1AloneWhenTheResponseIsNotDrawable)
{
    auto ps = readout_state(false, false);
    // The control error at Mark still holds 2.5e-3, so the absence of a text comes from this flag
    // and not from missing data.
    ps->n4_Sign = false;
    EXPECT_FALSE(cursor_readout(*ps).textBox1);
}

TEST(CursorReadout, UsesTheCurrentLocale)
{
    auto ps = readout_state(false, false);
    // Set after the state is built and before the readout, as the numbers become text in the
    // readout. It is a named variable so that it lives until the end of the test. Only the decimal
    // sign changes to a comma; the exponent keeps its form.
    const ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    const ReadoutTexts r = cursor_readout(*ps);
    EXPECT_EQ(r.label5.text.text, QStringLiteral("Error, mm: -1,500E-004"));
    EXPECT_EQ(r.label3.text.text, QStringLiteral("Q, %: 49,9"));
}

}  // namespace
