/*
 * Fills a plot state by hand and compares the texts made from it with exact strings, down to the
 * exponent digits. The parameter table varies three drawable flags and the language over one fixed
 * set of numbers, so a difference between two cases comes from those inputs alone. The plain tests
 * then set what the table leaves fixed: the Q-actuated mode, an infinite full-scale output and the
 * controller output.
 */
#include "ui/plot/span_fields.h"

#include <gtest/gtest.h>

#include <ostream>

#include "plot_test_support.h"

using dc::plot::controller_output_label;
using dc::plot::span_fields;
using dc::plot::SpanTexts;

using dc::model::Lang_Cn;
using dc::model::Mode_Q;

namespace {

struct SpanCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    bool chinese;
    bool n1, n2, n4;
    const char* textBox2;
    const char* textBox4;
    const char* textBox5;
    const char* textBox1;  // "" where the span fields leave it alone
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SpanCase; without it a failing case is printed as raw bytes.
void PrintTo(const SpanCase& c, std::ostream* os) { *os << c.name; }

class SpanFields : public ::testing::TestWithParam<SpanCase> {};

TEST_P(SpanFields, ShowSpansOrTheErrorTexts)
{
    const SpanCase& c = GetParam();
    auto ps = make_state();
    ps->Select_Graph = c.chinese ? Lang_Cn : 0;
    ps->max_n1 = 0.0015;
    ps->min_n1 = -0.0005;
    ps->n1_Sign = c.n1;
    // 3000 - 1000 = 2000 of 4095 codes, at a Speed_Max of 80, shows as 2000 / 4095 * 80 = 39.072.
    ps->max_n2 = 3000;
    ps->min_n2 = 1000;
    ps->n2_Sign = c.n2;
    ps->Speed_Max = 80;
    ps->max_n4 = 3.6;
    ps->min_n4 = 3.6;  // constant response: its span was raised to 0.1, the field shows 0
    ps->n4_Scale = 0.1;
    ps->n4_Sign = c.n4;
    // Equals 0.0001665; times 60 that is the 0.00999 expected in textBox8 in every case, whatever
    // the flags are.
    ps->Power_Q_Max = 999.0 / (100 * 1000) / 60;

    const SpanTexts t = span_fields(*ps);
    EXPECT_EQ(t.textBox2, QString::fromUtf8(c.textBox2));
    EXPECT_EQ(t.textBox4, QString::fromUtf8(c.textBox4));
    EXPECT_EQ(t.textBox8, QStringLiteral("9.99000E-003"));
    EXPECT_EQ(t.textBox5, QString::fromUtf8(c.textBox5));
    // An empty expectation means that no text is set at all, which differs from setting an empty
    // one.
    if (*c.textBox1 == '\0') {
        EXPECT_FALSE(t.textBox1);
    } else {
        EXPECT_EQ(t.textBox1, QString::fromUtf8(c.textBox1));
    }
}

// textBox2 and textBox4 keep the English error text in Chinese; textBox1 and textBox5
// follow the language, without and with a blank after the colon.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpanFields,
    ::testing::Values(SpanCase{"AllDrawable", false, true, true, true, "2.00000E-003", "3.90720E+001",
                               "0.00000E+000", ""},
                      SpanCase{"AllDrawableChinese", true, true, true, true, "2.00000E-003", "3.90720E+001",
                               "0.00000E+000", ""},
                      SpanCase{"NoneDrawable", false, false, false, false, "Error: 0E+000", "Error: 0E+000",
                               "Error: 0E+000", "Error:0E+000"},
                      SpanCase{"NoneDrawableChinese", true, false, false, false, "Error: 0E+000",
                               "Error: 0E+000", "错误: 0E+000", "错误:0E+000"},
                      SpanCase{"OnlyResponse", true, false, false, true, "Error: 0E+000", "Error: 0E+000",
                               "0.00000E+000", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpanFields, ActuatorSpanIsLineSpeedInTheQActuatedModeToo)
{
    auto ps = make_state();
    ps->Select_Graph = Mode_Q;
    // The full range of 4095 codes must give Speed_Max itself, 123.4. Power_Q_Max is set to 5 so
    // that scaling by the wrong maximum would show.
    ps->max_n2 = 4095;
    ps->min_n2 = 0;
    ps->n2_Sign = true;
    ps->Speed_Max = 123.4;
    ps->Power_Q_Max = 5;
    EXPECT_EQ(span_fields(*ps).textBox4, QStringLiteral("1.23400E+002"));
}

TEST(SpanFields, FullScaleOutputOfZeroDensityShowsTheLocaleWord)
{
    auto ps = make_state();
    // The factor 1000.0 makes the divisor a double, so this yields infinity and not an integer
    // division by zero.
    ps->Power_Q_Max = 999.0 / (0 * 1000.0) / 60;  // infinite
    EXPECT_EQ(span_fields(*ps).textBox8, QLocale().toString(qInf()));
}

TEST(SpanFields, ControllerOutputLabel)
{
    auto ps = make_state();
    // The first pair is spelled out to fix the element type for the others. -0.04 rounds to zero
    // at one decimal and must lose its minus sign.
    for (auto [value, text] : {std::pair{12.34, "%: 12.3"}, {-0.04, "%: 0.0"}, {100.0, "%: 100.0"}}) {
        ps->Free_Control = value;
        EXPECT_EQ(controller_output_label(*ps), QString::fromUtf8(text));
    }
}

}  // namespace
