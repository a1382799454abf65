/*
 * Turns a sign, a digit string and the power of ten of its first digit into fixed or scientific
 * text. Both writers work on a copy rounded by round_half_away and read places without a stored
 * digit as '0', so trailing zeros need not be kept. An empty digit string stands for zero, and the
 * writers test for it after rounding, because rounding can produce it.
 */
#include "ui/format/decimal_digits.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace dc::format {

namespace {

// Digit of the power of ten `power`; '0' outside the held digits.
char digit_at(const DecimalDigits& number, int power)
{
    // Index 0 is the digit at power `exponent`: in 12.5 (digits 125, exponent 1) power -1 gives
    // index 2, the 5. A negative index is a place above the leading digit, such as the units of
    // 0.5.
    const long index = static_cast<long>(number.exponent) - power;
    if (index < 0 || index >= static_cast<long>(number.digits.size()))
        return '0';
    return number.digits[static_cast<std::size_t>(index)];
}

}  // namespace

void strip_trailing_zeros(DecimalDigits& number)
{
    const auto last = number.digits.find_last_not_of('0');
    number.digits.erase(last == std::string::npos ? 0 : last + 1);
}

DecimalDigits round_half_away(DecimalDigits number, int kept)
{
    if (number.digits.empty() || kept >= static_cast<int>(number.digits.size()))
        return number;
    if (kept < 0) {
        // The first dropped digit is a leading 0: nothing is left.
        number.digits.clear();
        number.exponent = 0;
        return number;
    }
    // One digit decides, since the sign is held apart and 5 or more thus moves away from zero
    // either way. With `kept` 0 the carry goes straight to a new digit: 0.7 (digit 7, exponent -1)
    // becomes digit 1, exponent 0.
    const bool round_up = number.digits[static_cast<std::size_t>(kept)] >= '5';
    number.digits.resize(static_cast<std::size_t>(kept));
    if (round_up) {
        int i = kept - 1;
        while (i >= 0 && number.digits[static_cast<std::size_t>(i)] == '9')
            number.digits[static_cast<std::size_t>(i--)] = '0';
        if (i >= 0) {
            ++number.digits[static_cast<std::size_t>(i)];
        } else {
            // 99.9 -> 100: a new leading digit.
            number.digits.insert(number.digits.begin(), '1');
            ++number.exponent;
        }
    }
    strip_trailing_zeros(number);
    if (number.digits.empty())
        number.exponent = 0;
    return number;
}

std::string fixed_text(const DecimalDigits& number, int decimals, const NumberLocale& locale)
{
    if (decimals < 0)
        decimals = 0;
    // The last kept digit is that of 10^-decimals.
    const DecimalDigits rounded =
        number.digits.empty() ? number : round_half_away(number, number.exponent + decimals + 1);

    std::string text;
    if (rounded.negative && !rounded.digits.empty())
        text += locale.minus_sign;
    // Starting no lower than power 0 gives a value below one its leading 0.
    const int top = rounded.digits.empty() ? 0 : std::max(rounded.exponent, 0);
    for (int power = top; power >= 0; --power)
        text += digit_at(rounded, power);
    if (decimals > 0) {
        text += locale.decimal_point;
        for (int power = -1; power >= -decimals; --power)
            text += digit_at(rounded, power);
    }
    return text;
}

std::string scientific_text(const DecimalDigits& number, int decimals, const NumberLocale& locale)
{
    if (decimals < 0)
        decimals = 0;
    // A carry moves the exponent: 9.96 at one decimal keeps two digits, 99 rounds up to 1 with
    // exponent 1, and the text is 1.0E+001.
    const DecimalDigits rounded = round_half_away(number, decimals + 1);
    const bool zero = rounded.digits.empty();

    std::string text;
    if (rounded.negative && !zero)
        text += locale.minus_sign;
    text += zero ? '0' : rounded.digits.front();
    if (decimals > 0) {
        text += locale.decimal_point;
        for (int place = 1; place <= decimals; ++place)
            text += place < static_cast<int>(rounded.digits.size())
                        ? rounded.digits[static_cast<std::size_t>(place)]
                        : '0';
    }
    const int exponent = zero ? 0 : rounded.exponent;
    text += 'E';
    text += exponent < 0 ? locale.minus_sign : locale.plus_sign;
    char exponent_digits[16];
    const auto end =
        std::to_chars(std::begin(exponent_digits), std::end(exponent_digits), std::abs(exponent)).ptr;
    const auto length = static_cast<std::size_t>(end - exponent_digits);
    // Exponent 7 becomes 007; one of three digits stays as it is.
    if (length < 3)
        text.append(3 - length, '0');
    text.append(exponent_digits, length);
    return text;
}

}  // namespace dc::format
