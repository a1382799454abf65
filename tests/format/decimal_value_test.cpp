/*
 * Pins down a decimal number type that keeps the digits of its text, so that stepping and
 * comparing bring in no binary error. Values enter through a strict ASCII literal or through a
 * locale-aware parse that can fail, and leave as plain ASCII, as rounded locale text or as the
 * nearest double. The tests follow that path: digits kept, arithmetic, order, clamping, parsing,
 * conversion and display. The later ones tie the type to the number formatter, whose texts must be
 * readable again.
 */
#include "ui/format/decimal_value.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "locale_guard.h"
#include "ui/format/number_format.h"

using dc::format::DecimalValue;
using dc::format::format_number;
using dc::format::render_number;

// Readable failure messages; beside the type, where the test framework looks for it.
namespace dc::format {
void PrintTo(const DecimalValue& value, std::ostream* out) { *out << value.to_ascii(); }
}  // namespace dc::format

namespace {

DecimalValue dec(std::string_view text) { return DecimalValue::from_ascii(text); }

// The result is empty when the text is not a number in that locale. The default locale has the dot
// as its decimal point.
std::optional<DecimalValue> parse(const QString& text, const char* locale_name = "en_US")
{
    return DecimalValue::parse(text, QLocale(locale_name));
}

}  // namespace

// Equal values have one ASCII form: surplus zeros at either end go, a bare point gains or loses
// its neighbour as needed, and zero has no sign.
TEST(DecimalValue, HoldsEveryDigitOfItsText)
{
    EXPECT_EQ(dec("12.345678901234600").to_ascii(), "12.3456789012346");
    EXPECT_EQ(dec("80.000000000000000").to_ascii(), "80");
    EXPECT_EQ(dec("-000.0100").to_ascii(), "-0.01");
    EXPECT_EQ(dec("4999.999999999999999").to_ascii(), "4999.999999999999999");
    EXPECT_EQ(dec("0.000000000000000001").to_ascii(), "0.000000000000000001");
    EXPECT_EQ(dec("1200").to_ascii(), "1200");
    EXPECT_EQ(dec("-0.000").to_ascii(), "0");
    EXPECT_EQ(dec(".5").to_ascii(), "0.5");
    EXPECT_EQ(dec("+7.").to_ascii(), "7");
    EXPECT_EQ(DecimalValue().to_ascii(), "0");
}

TEST(DecimalValue, StepsAddUpExactly)
{
    const DecimalValue hundredth = dec("0.01");
    DecimalValue value;
    // The same hundred additions in doubles end slightly above 1, because 0.01 has no exact binary
    // form. Here the sum must equal 1 exactly.
    for (int i = 0; i < 100; ++i)
        value = value + hundredth;
    EXPECT_EQ(value, dec("1"));
    EXPECT_EQ(value.to_ascii(), "1");
    EXPECT_EQ(value.to_double(), 1.0);

    for (int i = 0; i < 100; ++i)
        value = value - hundredth;
    EXPECT_EQ(value, DecimalValue());
    EXPECT_EQ(value.to_text(2, QLocale::c()), "0.00");

    // The running sum passes through zero and changes sign on the way: -0.3, -0.2, -0.1, 0, 0.1
    // and on to 0.7.
    DecimalValue tenths = dec("-0.3");
    for (int i = 0; i < 10; ++i)
        tenths = tenths + dec("0.1");
    EXPECT_EQ(tenths.to_ascii(), "0.7");

    EXPECT_EQ((dec("0.05") - dec("0.1")).to_ascii(), "-0.05");
    EXPECT_EQ((dec("-0.05") + dec("0.1")).to_ascii(), "0.05");
    EXPECT_EQ((dec("-1.5") - dec("2.25")).to_ascii(), "-3.75");
    // The carry runs through every digit and makes the number one digit longer. The next line is
    // the reverse, a borrow from the leading 1 down to the fifteenth decimal.
    EXPECT_EQ((dec("999.99") + dec("0.01")).to_ascii(), "1000");
    EXPECT_EQ((dec("1000") - dec("0.000000000000001")).to_ascii(), "999.999999999999999");
    EXPECT_EQ((dec("12.345678901234600") - dec("12.3456789012346")), DecimalValue());
    EXPECT_EQ((-dec("2.5")).to_ascii(), "-2.5");
    EXPECT_EQ((-DecimalValue()).to_ascii(), "0");
}

TEST(DecimalValue, ComparesNumerically)
{
    EXPECT_EQ(dec("80"), dec("80.000000000000000"));
    EXPECT_EQ(dec("-0"), dec("0"));
    EXPECT_NE(dec("80"), dec("80.000000000000001"));
    const std::vector<const char*> ascending = {
        "-4999", "-1.5",
        "-1.05", "-1",
        "-0.5",  "-0.000000000000001",
        "0",     "0.000000000000001",
        "0.001", "0.01",
        "0.1",   "0.999",
        "1",     "1.05",
        "1.5",   "9.99",
        "10",    "99.99",
        "100",   "4999",
    };
    // The list is strictly ascending, so the order of two indices is the expected order of their
    // values. All 400 pairs are compared, which covers both operand orders and, where i equals j,
    // equality.
    for (std::size_t i = 0; i < ascending.size(); ++i) {
        for (std::size_t j = 0; j < ascending.size(); ++j) {
            SCOPED_TRACE(std::string(ascending[i]) + " vs " + ascending[j]);
            EXPECT_EQ(dec(ascending[i]) <=> dec(ascending[j]), i <=> j);
        }
    }
}

TEST(DecimalValue, ClampsToItsRange)
{
    const DecimalValue min = dec("0.1");
    const DecimalValue max = dec("99.99");
    EXPECT_EQ(dec("100").clamped(min, max), max);
    // Clamping looks at the full value and not at a rounded one: 99.991 would show as 99.99 with
    // two decimals, yet it is above the maximum. 0.0999999 is the same case at the lower end.
    EXPECT_EQ(dec("99.991").clamped(min, max), max);
    EXPECT_EQ(dec("-3").clamped(min, max), min);
    EXPECT_EQ(dec("0.0999999").clamped(min, max), min);
    EXPECT_EQ(dec("0.1").clamped(min, max), min);
    // A value within the bounds keeps its extra decimals; clamping does not round to the precision
    // of the bounds.
    EXPECT_EQ(dec("12.345").clamped(min, max).to_ascii(), "12.345");
    EXPECT_EQ(dec("5000").clamped(dec("0"), dec("4999")), dec("4999"));
}

TEST(DecimalValue, ParsesInTheLocale)
{
    EXPECT_EQ(parse("3.59"), dec("3.59"));
    EXPECT_EQ(parse("-0.5"), dec("-0.5"));
    EXPECT_EQ(parse("+2"), dec("2"));
    // Blanks around the number are ignored, while the list of rejected texts below has one with a
    // blank between digits.
    EXPECT_EQ(parse("  80.000000000000000 "), dec("80"));
    EXPECT_EQ(parse("5."), dec("5"));
    EXPECT_EQ(parse(".25"), dec("0.25"));
    EXPECT_EQ(parse("007"), dec("7"));
    EXPECT_EQ(parse("3,6", "de_DE"), dec("3.6"));
    EXPECT_EQ(parse("-3,6", "de_DE"), dec("-3.6"));
    // Swedish minus is U+2212; the keyboard's hyphen-minus counts as well.
    EXPECT_EQ(parse("\u22121,5", "sv_SE"), dec("-1.5"));
    EXPECT_EQ(parse("-1,5", "sv_SE"), dec("-1.5"));
}

TEST(DecimalValue, RejectsWhatIsNotANumber)
{
    const std::vector<QString> not_numbers = {
        "",    "   ", "abc", "-",   "+",    ".",     "-.",   "1.2.3", "1,5",          "1e5",       "--1",
        "+-1", "1-",  "nan", "inf", "-inf", "1 000", "0x10", "1.5x",  "\u0661\u0662", "\u22121.5", "1.5 %",
    };
    // These are read as en_US, where the comma is a group separator. Grouping is not accepted, so
    // "1,5" is refused instead of being read as 15.
    for (const QString& text : not_numbers)
        EXPECT_FALSE(parse(text).has_value()) << text.toStdString();
    // The dot groups digits in German, so "3.6" must fail there; reading it as 36 would silently
    // change the value.
    EXPECT_FALSE(parse("3.6", "de_DE").has_value());
    EXPECT_FALSE(parse("1.000,5", "de_DE").has_value());
    // Digits alone are not enough: a text of 70000 of them is refused for its length.
    EXPECT_FALSE(parse(QString(70000, u'1')).has_value());
}

TEST(DecimalValue, ConvertsToTheNearestDouble)
{
    EXPECT_EQ(dec("3.59").to_double(), 3.59);
    EXPECT_EQ(dec("0.1").to_double(), 0.1);
    EXPECT_EQ(dec("-12.345678901234600").to_double(), -12.3456789012346);
    EXPECT_EQ(dec("4999").to_double(), 4999.0);
    EXPECT_EQ(dec("0").to_double(), 0.0);
    // Comparing with 0.0 cannot tell -0.0 from 0.0, so the sign bit is looked at directly.
    EXPECT_FALSE(std::signbit(dec("-0").to_double()));
    // Halfway between two doubles goes to the even one; a hair above goes up.
    EXPECT_EQ(dec("9007199254740993").to_double(), 9007199254740992.0);
    // This is 2^53 + 3, midway between 2^53 + 2 and 2^53 + 4. The upper one has the even
    // significand, so this tie goes up, while 2^53 + 1 above goes down to 2^53.
    EXPECT_EQ(dec("9007199254740995").to_double(), 9007199254740996.0);
    // One digit far behind the point breaks the tie, so the conversion may not cut off the tail
    // before it rounds.
    EXPECT_EQ(dec("9007199254740993.0000000000000000000001").to_double(), 9007199254740994.0);
    // Beyond the doubles.
    const std::string zeros(400, '0');
    EXPECT_EQ(dec(std::string("1").append(zeros)).to_double(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(dec(std::string("-1").append(zeros)).to_double(), -std::numeric_limits<double>::infinity());
    // Too small even for the least subnormal double, so the result is zero and not an error.
    EXPECT_EQ(dec(std::string("0.").append(zeros).append("1")).to_double(), 0.0);
}

TEST(DecimalValue, ShortestAndExactTextsOfRandomDoublesComeBack)
{
    // The fixed seed makes each run draw the same values, so a failure can be repeated.
    std::mt19937_64 random(99);
    for (int i = 0; i < 5000; ++i) {
        double v;
        // Random bits can also spell an infinity or a NaN, which have no decimal digits; those are
        // drawn again.
        do {
            v = std::bit_cast<double>(random());
        } while (!std::isfinite(v));
        char buffer[1500];  // 309 integer digits and 1074 decimals
        const auto shortest =
            std::to_chars(std::begin(buffer), std::end(buffer), v, std::chars_format::fixed);
        // to_chars writes no terminating zero, so the text's length comes from the returned end
        // pointer.
        ASSERT_EQ(dec(std::string_view(buffer, static_cast<std::size_t>(shortest.ptr - buffer))).to_double(),
                  v);
        // Every digit of the binary value (up to 1074 decimals).
        const auto exact =
            std::to_chars(std::begin(buffer), std::end(buffer), v, std::chars_format::fixed, 1074);
        // Shows that the buffer was large enough; after an overflow the text would not be usable
        // for the next check.
        ASSERT_EQ(exact.ec, std::errc());
        ASSERT_EQ(dec(std::string_view(buffer, static_cast<std::size_t>(exact.ptr - buffer))).to_double(), v);
    }
}

TEST(DecimalValue, ShowsRoundedHalfAwayFromZeroFromAllDigits)
{
    const QLocale c = QLocale::c();
    EXPECT_EQ(dec("0.125").to_text(2, c), "0.13");
    EXPECT_EQ(dec("-0.125").to_text(2, c), "-0.13");
    // As a double 2.675 lies just below the tie and would show as 2.67. The decimal value is
    // exactly on it and goes away from zero.
    EXPECT_EQ(dec("2.675").to_text(2, c), "2.68");
    EXPECT_EQ(dec("0.005").to_text(2, c), "0.01");
    // Rounding happens in one step. Going through fewer digits first would turn this into 0.005
    // and then into 0.01.
    EXPECT_EQ(dec("0.0049999999999999999").to_text(2, c), "0.00");
    // The minus is dropped when every digit shown is zero.
    EXPECT_EQ(dec("-0.004").to_text(2, c), "0.00");
    EXPECT_EQ(dec("99.995").to_text(2, c), "100.00");
    EXPECT_EQ(dec("0.5").to_text(0, c), "1");
    EXPECT_EQ(dec("4999").to_text(0, c), "4999");
    EXPECT_EQ(dec("80").to_text(15, c), "80.000000000000000");
    EXPECT_EQ(dec("12.3456789012346").to_text(15, c), "12.345678901234600");
    EXPECT_EQ(DecimalValue().to_text(1, c), "0.0");
    // All digits count, not only fifteen of them.
    EXPECT_EQ(dec("1.23456789012345678").to_text(15, c), "1.234567890123457");
    // The formatter first cuts a double to 15 significant digits, 1.23456789012346, and then pads
    // with a zero, so its text differs from the one above.
    EXPECT_EQ(render_number("{0:F15}", 1.23456789012345678, {}), "1.234567890123460");
    EXPECT_EQ(dec("1000.0000000000000000005").to_text(18, c), "1000.000000000000000001");
    EXPECT_EQ(dec("1000.00000000000000000049").to_text(18, c), "1000.000000000000000000");
}

TEST(DecimalValue, CommaLocaleRoundTripsTheFormattedTexts)
{
    // format_number takes no locale here, so the default one is switched for this test; the guard
    // restores it even when an ASSERT leaves early.
    const LocaleGuard german(QLocale("de_DE"));
    EXPECT_EQ(dec("3.6").to_text(2, QLocale()), "3,60");
    EXPECT_EQ(dec("-1.5").to_text(1, QLocale()), "-1,5");

    const QString written = format_number("{0:F2}", 3.6);
    const auto read = DecimalValue::parse(written, QLocale());
    // The value is dereferenced below, so a failed parse has to end the test here.
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, dec("3.6"));
    EXPECT_EQ(read->to_double(), 3.6);

    // F15 text comes back as the double's 15 most significant digits.
    const auto loaded = DecimalValue::parse(format_number("{0:F15}", 12.345678901234567), QLocale());
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(*loaded, dec("12.3456789012346"));
    EXPECT_EQ(loaded->to_double(), 12.3456789012346);

    // The text written for a NaN must not come back as a number.
    EXPECT_FALSE(DecimalValue::parse(format_number("{0:F5}", std::nan("")), QLocale()).has_value());
}

TEST(DecimalValue, SwedishMinusSign)
{
    // -1.25 is a tie at one decimal and goes away from zero, to -1.3.
    EXPECT_EQ(dec("-1.25").to_text(1, QLocale("sv_SE")), "\u22121,3");
    EXPECT_EQ(dec("-0.04").to_text(1, QLocale("sv_SE")), "0,0");
}

#ifndef QT_NO_DEBUG
// QT_NO_DEBUG switches Qt's assertions off, so the build decides which test exists: here a bad
// literal ends the process with the given message, in the other branch it yields zero.
TEST(DecimalValueDeathTest, BadLiteralFailsLoudly)
{
    EXPECT_DEATH(DecimalValue::from_ascii("1,5"), "not a decimal literal");
    EXPECT_DEATH(DecimalValue::from_ascii(""), "not a decimal literal");
}
#else
TEST(DecimalValue, BadLiteralGivesZero)
{
    EXPECT_EQ(DecimalValue::from_ascii("1,5"), DecimalValue());
    EXPECT_EQ(DecimalValue::from_ascii("."), DecimalValue());
}
#endif
