/*
 * Checks how a number is put into a text at its one placeholder, such as {0:F2} or {0:E3}. The
 * table tests send Case rows through expect_all and render to render_number with a NumberLocale of
 * their own, so the current locale plays no part. The locale tests call format_number, which reads
 * the current QLocale, and hold a LocaleGuard meanwhile. For unsupported texts, QT_NO_DEBUG
 * selects which of two tests is compiled.
 */
#include "ui/format/number_format.h"

#include <cstdint>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "locale_guard.h"

using dc::format::format_number;
using dc::format::number_locale;
using dc::format::NumberLocale;
using dc::format::render_number;

namespace {

using Argument = std::variant<double, uint32_t, int32_t>;

struct Case {
    const char* format_text;
    Argument argument;
    const char* expected;
};

// std::visit passes the argument on in the type the row gave it, so uint32_t{12} reaches
// render_number as an integer, not as a double.
std::string render(const Case& c, const NumberLocale& locale = {})
{
    return std::visit([&](auto v) { return render_number(c.format_text, v, locale); }, c.argument);
}

void expect_all(const std::vector<Case>& cases, const NumberLocale& locale = {})
{
    for (const Case& c : cases) {
        std::visit([&](auto v) { SCOPED_TRACE(testing::Message() << c.format_text << " of " << v); },
                   c.argument);
        EXPECT_EQ(render(c, locale), c.expected) << c.format_text;
    }
}

constexpr double Infinity = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

TEST(NumberFormat, WorkedResults)
{
    // The value is first taken to 15 significant digits, then rounded to the asked decimals,
    // halves going away from zero. 2.675 is held slightly low, but its 15 digits are exactly
    // 2.675, a half, which gives 2.68.
    expect_all({
        {"{0:F2}", 3.6, "3.60"},
        {"{0:F2}", 2.005, "2.01"},  // held just below 2.005; its 15 digits are 2.005
        {"{0:F2}", 2.675, "2.68"},
        {"{0:F15}", 0.1, "0.100000000000000"},
        {"{0:F15}", 80.0, "80.000000000000000"},
        {"{0:F15}", 12.345678901234567, "12.345678901234600"},
        {"{0:F1}", -0.04, "0.0"},
        {"{0:F1}", -0.05, "-0.1"},
        {"{0:F0}", uint32_t{12}, "12"},
        {"{0:E0}", 0.0, "0E+000"},
        {"{0:E3}", 0.0, "0.000E+000"},
        {"{0:E3}", 1234.5, "1.235E+003"},
        {"{0:E3}", -0.00123, "-1.230E-003"},
        {"{0:E3}", 9.9996, "1.000E+001"},
        {"{0:E4}", 1.0 / 60.0, "1.6667E-002"},
        {"{0:E5}", 0.000001, "1.00000E-006"},
    });
}

TEST(NumberFormat, WholeTextsKeepTheirLiteralPart)
{
    expect_all({
        {"Error: {0:E0}", 0.0, "Error: 0E+000"},
        {"Scale: {0:F0}", uint32_t{12}, "Scale: 12"},
        {"N: {0:F0}", int32_t{-3}, "N: -3"},
        {"Error, mm:  {0:E3}", 0.5, "Error, mm:  5.000E-001"},
        {"Q Set, %,: {0:F1}", 42.25, "Q Set, %,: 42.3"},
        {"错误, mm:  {0:E3}", 1234.5, "错误, mm:  1.235E+003"},
        {"刻度: {0:F0}", uint32_t{4095}, "刻度: 4095"},
        {"{0:F1} %", 12.0, "12.0 %"},
    });
}

TEST(NumberFormat, NoSignForWhatRoundsToZero)
{
    // The sign is judged after rounding: under F2, -0.004 becomes 0.00 and loses it, while -0.005
    // becomes -0.01 and keeps it. The E form scales to a nonzero leading digit, so -1e-300 keeps
    // its minus.
    expect_all({
        {"{0:F2}", -0.004, "0.00"},
        {"{0:F2}", -0.005, "-0.01"},
        {"{0:F0}", -0.4, "0"},
        {"{0:F0}", -0.5, "-1"},
        {"{0:F15}", -4e-16, "0.000000000000000"},
        {"{0:F15}", -5e-16, "-0.000000000000001"},
        {"{0:F3}", -1e-300, "0.000"},
        {"{0:F2}", -0.0, "0.00"},
        {"{0:E3}", -0.0, "0.000E+000"},
        {"{0:E0}", -0.0, "0E+000"},
        {"{0:E2}", -1e-300, "-1.00E-300"},
    });
}

TEST(NumberFormat, CarriesAddALeadingDigitOrRaiseTheExponent)
{
    // Under F2 the carry makes 99.995 one digit longer, 100.00. Under E2, 9.995 becomes 10.00,
    // which must be shifted back to 1.00 with the exponent raised from 0 to 1.
    expect_all({
        {"{0:F2}", 99.995, "100.00"},
        {"{0:F0}", 9.5, "10"},
        {"{0:F0}", 0.5, "1"},
        {"{0:F0}", 0.49, "0"},
        {"{0:F1}", -9.96, "-10.0"},
        {"{0:F3}", 0.0005, "0.001"},
        {"{0:F3}", 0.00049, "0.000"},
        {"{0:E0}", 2.5, "3E+000"},
        {"{0:E0}", 9.5, "1E+001"},
        {"{0:E2}", 9.995, "1.00E+001"},
        {"{0:E3}", 999.95, "1.000E+003"},
        {"{0:E3}", -0.099995, "-1.000E-001"},
        {"{0:E1}", 9.96e99, "1.0E+100"},
        {"{0:E3}", 1000.0, "1.000E+003"},
    });
}

TEST(NumberFormat, FifteenSignificantDigitsThenZeros)
{
    // E15 asks for 16 digits, so one third shows fifteen threes and then a 0 in place of a
    // sixteenth.
    expect_all({
        {"{0:F0}", 123456789012345678.0, "123456789012346000"},
        {"{0:F15}", 1.0 / 3.0, "0.333333333333333"},
        {"{0:F15}", 2.0 / 3.0, "0.666666666666667"},
        {"{0:F15}", 1234.56789, "1234.567890000000000"},
        {"{0:E15}", 1.0 / 3.0, "3.333333333333330E-001"},
        {"{0:E3}", 1e300, "1.000E+300"},
        {"{0:E3}", 4.9406564584124654e-324, "4.941E-324"},
        {"{0:E3}", std::numeric_limits<double>::max(), "1.798E+308"},
        {"{0:F1}", 1e21, "1000000000000000000000.0"},
    });
    // The largest double shows its 15 digits and 294 zeros before the point.
    const std::string largest = render_number("{0:F2}", std::numeric_limits<double>::max(), {});
    // The fifteenth digit is rounded up, from 1.7976931348623157 to 1.79769313486232, so the text
    // stands for more than a double can hold; reading it back would overflow.
    EXPECT_EQ(largest, "179769313486232" + std::string(294, '0') + ".00");
}

TEST(NumberFormat, IntegerArgumentsHaveExactDigits)
{
    // The magnitude of -2147483648 is one above int32_t's maximum, so negating it in that type
    // would overflow.
    expect_all({
        {"{0:F0}", uint32_t{0}, "0"},
        {"{0:F0}", uint32_t{4294967295u}, "4294967295"},
        {"{0:F0}", int32_t{0}, "0"},
        {"{0:F0}", int32_t{-2147483647 - 1}, "-2147483648"},
        {"{0:F0}", int32_t{2147483647}, "2147483647"},
        {"{0:F0}", int32_t{100}, "100"},
        {"{0:F2}", int32_t{-7}, "-7.00"},
        {"{0:E2}", uint32_t{4095}, "4.10E+003"},
    });
}

TEST(NumberFormat, NonFiniteValuesAreTheLocaleWordsInsideTheText)
{
    expect_all({
        {"Error, mm:  {0:E3}", NaN, "Error, mm:  nan"},
        {"{0:F5}", NaN, "nan"},
        {"{0:F5}", Infinity, "inf"},
        {"V, m/min: {0:F1} !", -Infinity, "V, m/min: -inf !"},
    });
    // The words are the locale's, not the formatter's.
    const NumberLocale words{",", "\u2212", "+", "NaN", "\u221e", ""};
    expect_all(
        {
            {"Noise, mm: {0:E3}", NaN, "Noise, mm: NaN"},
            {"Noise, mm: {0:E3}", Infinity, "Noise, mm: \u221e"},
            {"Noise, mm: {0:E3}", -Infinity, "Noise, mm: \u2212\u221e"},
        },
        words);
    NumberLocale own_minus_infinity = words;
    // This text has an ASCII hyphen while minus_sign is U+2212, so the expected result can come
    // only from this field, used whole and not joined from the sign and the infinity word.
    own_minus_infinity.negative_infinity_text = "-\u221e";
    expect_all({{"{0:F2}", -Infinity, "-\u221e"}}, own_minus_infinity);
}

TEST(NumberFormat, CommaLocale)
{
    const LocaleGuard german(QLocale("de_DE"));
    EXPECT_EQ(format_number("{0:E3}", 1234.5), "1,235E+003");
    EXPECT_EQ(format_number("{0:F2}", 3.6), "3,60");
    EXPECT_EQ(format_number("Error, mm: {0:E3}", -0.00123), "Error, mm: -1,230E-003");
    // German groups thousands with a full stop; the expected 4095 shows that no grouping is
    // applied.
    EXPECT_EQ(format_number("{0:F0}", uint32_t{4095}), "4095");
    EXPECT_EQ(format_number("{0:F0}", int32_t{-12}), "-12");
    EXPECT_EQ(format_number("{0:F5}", NaN), QLocale().toString(NaN));
}

TEST(NumberFormat, SignsAndWordsComeFromTheCurrentLocale)
{
    // Swedish writes minus as U+2212, also in the exponent and before the infinity word.
    const LocaleGuard swedish(QLocale("sv_SE"));
    EXPECT_EQ(format_number("{0:F1}", -1.25), "\u22121,3");
    EXPECT_EQ(format_number("{0:E3}", 0.00123), "1,230E\u2212003");
    EXPECT_EQ(format_number("{0:E0}", 5e10), "5E+010");
    EXPECT_EQ(format_number("{0:F2}", -Infinity), "\u2212inf");
    const NumberLocale swedish_words = number_locale(QLocale());
    EXPECT_EQ(swedish_words.decimal_point, ",");
    EXPECT_EQ(swedish_words.minus_sign, "\u2212");
    EXPECT_EQ(swedish_words.nan_text, QLocale().toString(NaN).toStdString());
}

TEST(NumberFormat, CurrentLocaleIsReadAtEachCall)
{
    {
        // The braces end the English guard before the French one begins. The same text and value
        // must then give a comma, which a locale remembered from the first call would miss.
        const LocaleGuard english(QLocale("en_US"));
        EXPECT_EQ(format_number("{0:F2}", 3.6), "3.60");
    }
    const LocaleGuard french(QLocale("fr_FR"));
    EXPECT_EQ(format_number("{0:F2}", 3.6), "3,60");
}

// A format text that is not one of the supported forms is a programming error.
namespace {
// Several entries sit just outside a valid form: F16 is one above the accepted F15, F015 has a
// leading zero, and {0:F2} } has a stray brace after a good placeholder. The last one's precision
// does not fit 32 bits.
const std::vector<std::string> Unsupported_Texts = {
    "",
    "no placeholder",
    "{",
    "}",
    "{0:G3}",
    "{0:F16}",
    "{0:F-1}",
    "{1:F2}",
    "{0:F}",
    "{0:f2}",
    "{0:F2",
    "{0:F2,5}",
    "{0:F015}",
    "{0:F2}{0:F2}",
    "{0:F2} }",
    "{ {0:F2}",
    "{0}",
    "{0:E3 }",
    "{0:E1234567890123456789}",
};
}

#ifdef QT_NO_DEBUG
TEST(NumberFormat, UnsupportedFormatTextComesBackUnchanged)
{
    for (const std::string& text : Unsupported_Texts) {
        EXPECT_EQ(render_number(text, 1.5, {}), text);
        // NaN must give back the text too, not the word nan, so the text is checked even when no
        // digits are needed.
        EXPECT_EQ(render_number(text, NaN, {}), text);
        EXPECT_EQ(render_number(text, uint32_t{3}, {}), text);
        EXPECT_EQ(render_number(text, int32_t{-3}, {}), text);
    }
}
#else
TEST(NumberFormatDeathTest, UnsupportedFormatTextFailsLoudly)
{
    for (const std::string& text : Unsupported_Texts) {
        SCOPED_TRACE(text);
        // EXPECT_DEATH runs the call in a child process and matches its error output, so the loop
        // survives each abort and goes on to the next text.
        EXPECT_DEATH(render_number(text, 1.5, {}), "format text without");
        EXPECT_DEATH(render_number(text, NaN, {}), "format text without");
    }
    EXPECT_DEATH(render_number("{0:F3}{0:F3}", int32_t{3}, {}), "format text without");
}
#endif
