/*
 * Puts a number, written with a locale's separator and signs, in place of the placeholder of a
 * format text. A double is first reduced to fifteen significant digits, while an integer keeps its
 * own; both then go through render_digits, which finds the placeholder and calls the shared fixed
 * or scientific writer. Non-finite doubles bypass the digits and insert a word. The QString
 * overloads gather the locale's texts at each call and convert to UTF-8 and back around
 * render_number.
 */
#include "ui/format/number_format.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include <QLocale>
#include <QtGlobal>

#include "ui/format/decimal_digits.h"

namespace dc::format {

namespace {

// The byte range to replace and how to write the number. In "a {0:F2}" the range runs from 2 to 8,
// with digits 2.
struct Placeholder {
    std::size_t begin = 0;  // position of '{'
    std::size_t end = 0;    // one past '}'
    bool scientific = false;
    int digits = 0;
};

// The one placeholder "{0:Fn}" or "{0:En}", n from 0 to 15, with no other brace in
// the text; anything else is not a format text of this program.
std::optional<Placeholder> find_placeholder(std::string_view text)
{
    const std::size_t open = text.find('{');
    if (open == std::string_view::npos)
        return std::nullopt;
    std::string_view rest = text.substr(open + 1);
    // The length is tested first so that rest[2] can be read; four characters are "0:", the letter
    // and at least one more. Lower-case letters are refused.
    if (rest.size() < 4 || rest.substr(0, 2) != "0:" || (rest[2] != 'F' && rest[2] != 'E'))
        return std::nullopt;
    Placeholder found;
    found.begin = open;
    found.scientific = rest[2] == 'E';
    const char* first = rest.data() + 3;
    const char* last = rest.data() + rest.size();
    const auto [ptr, ec] = std::from_chars(first, last, found.digits);
    // from_chars would accept a minus sign and a long run of leading zeros, hence the tests on
    // value and length: "F05" passes, "F005" does not. `ptr == last` must come before `*ptr`,
    // which would otherwise read past the text.
    if (ec != std::errc() || ptr - first > 2 || found.digits < 0 || found.digits > 15 || ptr == last ||
        *ptr != '}')
        return std::nullopt;
    found.end = static_cast<std::size_t>(ptr - text.data()) + 1;
    if (text.find_first_of("{}", found.end) != std::string_view::npos ||
        text.substr(0, open).find('}') != std::string_view::npos)
        return std::nullopt;
    return found;
}

// The exact binary value reduced to its 15 most significant digits, correctly
// rounded by the standard library; every later digit counts as 0.
DecimalDigits fifteen_digits(double v)
{
    DecimalDigits number;
    // signbit is also true for negative zero; the writers leave the sign out when there are no
    // digits.
    number.negative = std::signbit(v);
    if (v == 0.0)
        return number;
    char buffer[40];  // d.dddddddddddddde-308
    // Precision 14 counts the places after the point, so fifteen digits in all. The writers round
    // these digits again: the double nearest 1.005 lies just below it, yet it arrives here as 1005
    // and shows as 1.01 at two decimals.
    const auto result =
        std::to_chars(std::begin(buffer), std::end(buffer), std::fabs(v), std::chars_format::scientific, 14);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = text.find('e');
    number.digits.push_back(text[0]);
    // Skips the point at index 1 and takes what lies between it and the 'e'.
    number.digits.append(text.substr(2, e - 2));
    const char* exponent_begin = text.data() + e + 1;
    // from_chars reads a minus sign but not a plus, so "e+05" would fail without this step.
    if (*exponent_begin == '+')
        ++exponent_begin;
    std::from_chars(exponent_begin, text.data() + text.size(), number.exponent);
    strip_trailing_zeros(number);
    return number;
}

DecimalDigits exact_digits(bool negative, uint32_t magnitude)
{
    DecimalDigits number;
    number.negative = negative;
    if (magnitude == 0)
        return number;
    char buffer[16];
    const auto end = std::to_chars(std::begin(buffer), std::end(buffer), magnitude).ptr;
    number.digits.assign(buffer, end);
    // Must be set before the zeros go: 1200 has four digits and exponent 3, and then keeps only
    // the digits 12.
    number.exponent = static_cast<int>(number.digits.size()) - 1;
    strip_trailing_zeros(number);
    return number;
}

std::string with_placeholder(std::string_view format_text, const Placeholder& placeholder,
                             std::string_view rendered)
{
    std::string text;
    text.reserve(format_text.size() + rendered.size());
    text.append(format_text.substr(0, placeholder.begin));
    text.append(rendered);
    text.append(format_text.substr(placeholder.end));
    return text;
}

std::string render_digits(std::string_view format_text, const DecimalDigits& number,
                          const NumberLocale& locale)
{
    const auto placeholder = find_placeholder(format_text);
    Q_ASSERT_X(placeholder, "render_number", "format text without one {0:Fn} or {0:En}");
    if (!placeholder)
        return std::string(format_text);
    const std::string rendered = placeholder->scientific
                                     ? scientific_text(number, placeholder->digits, locale)
                                     : fixed_text(number, placeholder->digits, locale);
    return with_placeholder(format_text, *placeholder, rendered);
}

}  // namespace

std::string render_number(std::string_view format_text, double v, const NumberLocale& locale)
{
    if (std::isfinite(v))
        return render_digits(format_text, fifteen_digits(v), locale);

    // Not-a-number and the infinities are words, whatever the specifier.
    const auto placeholder = find_placeholder(format_text);
    Q_ASSERT_X(placeholder, "render_number", "format text without one {0:Fn} or {0:En}");
    if (!placeholder)
        return std::string(format_text);
    std::string word;
    // Not-a-number has to be tested first: it fails `v > 0` as well and would come out as minus
    // infinity.
    if (std::isnan(v))
        word = locale.nan_text;
    else if (v > 0)
        word = locale.infinity_text;
    else if (!locale.negative_infinity_text.empty())
        word = locale.negative_infinity_text;
    else
        word = locale.minus_sign + locale.infinity_text;
    return with_placeholder(format_text, *placeholder, word);
}

std::string render_number(std::string_view format_text, uint32_t v, const NumberLocale& locale)
{
    return render_digits(format_text, exact_digits(false, v), locale);
}

std::string render_number(std::string_view format_text, int32_t v, const NumberLocale& locale)
{
    // Unsigned negation keeps the magnitude of the smallest int32_t.
    const uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    // The sign travels apart from the digits: -2147483648 is passed as negative with magnitude
    // 2147483648, which an int32_t cannot hold.
    return render_digits(format_text, exact_digits(v < 0, magnitude), locale);
}

NumberLocale number_locale(const QLocale& locale)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    NumberLocale result;
    // toStdString gives UTF-8, so a sign or separator outside ASCII takes several bytes here; the
    // writers append these texts whole.
    result.decimal_point = locale.decimalPoint().toStdString();
    result.minus_sign = locale.negativeSign().toStdString();
    result.plus_sign = locale.positiveSign().toStdString();
    // The words come from letting the locale format the values themselves. Minus infinity is asked
    // for separately, so render_number joins sign and word only when that text is empty.
    result.nan_text = locale.toString(std::numeric_limits<double>::quiet_NaN()).toStdString();
    result.infinity_text = locale.toString(infinity).toStdString();
    result.negative_infinity_text = locale.toString(-infinity).toStdString();
    return result;
}

QString format_number(const QString& format_text, double v, const QLocale& locale)
{
    return QString::fromStdString(render_number(format_text.toStdString(), v, number_locale(locale)));
}

QString format_number(const QString& format_text, double v)
{
    return format_number(format_text, v, QLocale());
}

QString format_number(const QString& format_text, uint32_t v)
{
    return QString::fromStdString(render_number(format_text.toStdString(), v, number_locale(QLocale())));
}

QString format_number(const QString& format_text, int32_t v)
{
    return QString::fromStdString(render_number(format_text.toStdString(), v, number_locale(QLocale())));
}

}  // namespace dc::format
