#pragma once

// The digit work shared by the formatter and the spin box value: a number as its
// significant decimal digits, rounded half away from zero and written in fixed or
// scientific form with a locale's separator and signs.

#include <string>

#include "ui/format/number_format.h"

namespace dc::format {

struct DecimalDigits {
    bool negative = false;
    std::string digits;  // significant digits, the first not 0; empty for zero
    int exponent = 0;    // power of ten of the first digit
};

// Drops the zeros at the end of the digits; the exponent stays.
void strip_trailing_zeros(DecimalDigits& number);

// Keeps the first `kept` digits (none or fewer than none when the rounding place
// lies above the leading digit), half away from zero; a carry past the first digit
// raises the exponent.
DecimalDigits round_half_away(DecimalDigits number, int kept);

// {0:Fn}: `decimals` places after the separator; no sign when the rounded value is zero.
std::string fixed_text(const DecimalDigits& number, int decimals, const NumberLocale& locale);

// {0:En}: one digit, `decimals` places, E, exponent sign, at least three exponent digits.
std::string scientific_text(const DecimalDigits& number, int decimals, const NumberLocale& locale);

}  // namespace dc::format
