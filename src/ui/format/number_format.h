#pragma once

// The window's number formatter: a format text with one placeholder {0:Fn} or
// {0:En} (n from 0 to 15) and one argument. Every number shown in a window text
// passes through here, so the digits must come out the same on every machine.

#include <cstdint>
#include <string>
#include <string_view>

#include <QString>

class QLocale;

namespace dc::format {

// What the formatter needs from a locale, as UTF-8 texts. Kept apart from QLocale
// so the formatting itself is a pure function that tests can drive with any locale.
struct NumberLocale {
    std::string decimal_point = ".";
    std::string minus_sign = "-";
    std::string plus_sign = "+";
    std::string nan_text = "nan";
    std::string infinity_text = "inf";
    // Empty: minus infinity is minus_sign + infinity_text.
    std::string negative_infinity_text;
};

// Replaces the placeholder of `format_text` by the rendered argument; the rest of
// the text is copied unchanged. A format text without exactly one supported
// placeholder is a programming error: it asserts in debug builds and otherwise
// comes back unchanged.
std::string render_number(std::string_view format_text, double v, const NumberLocale& locale);
std::string render_number(std::string_view format_text, uint32_t v, const NumberLocale& locale);
std::string render_number(std::string_view format_text, int32_t v, const NumberLocale& locale);

// The separator, signs and words for the non-finite values of a Qt locale.
NumberLocale number_locale(const QLocale& locale);

// Renders in `locale`.
QString format_number(const QString& format_text, double v, const QLocale& locale);

// Convenience for the window: renders in the current locale, QLocale(), read at the call.
QString format_number(const QString& format_text, double v);
QString format_number(const QString& format_text, uint32_t v);
QString format_number(const QString& format_text, int32_t v);

}  // namespace dc::format
