#include "persist/number_text.h"

#include <charconv>
#include <cmath>

namespace dc::persist {

std::string non_finite_word(double value)
{
    if (std::isnan(value)) {
        return "NaN";
    }
    return value < 0 ? "-Infinity" : "Infinity";
}

namespace {
// The precision overloads of to_chars give what printf gives in the "C" locale.
std::string printf_like(double value, std::chars_format format, int precision)
{
    if (!std::isfinite(value)) {
        return non_finite_word(value);
    }
    char buffer[64];  // longest %.4e or %g text of a double is far shorter
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    return std::string(buffer, result.ptr);
}
}  // namespace

std::string settings_number_text(double value) { return printf_like(value, std::chars_format::general, 6); }

std::string export_number_text(double value) { return printf_like(value, std::chars_format::scientific, 4); }

}  // namespace dc::persist
