#pragma once

// An exact base-ten number: the value of a spin box. Steps of 0.01 add up exactly,
// and a text such as "12.345678901234600" is held digit for digit.

#include <compare>
#include <optional>
#include <string>
#include <string_view>

#include <QString>
#include <QStringView>

class QLocale;

namespace dc::format {

class DecimalValue {
public:
    DecimalValue() = default;  // zero

    // Optional sign, digits and at most one decimal separator of `locale`; blanks
    // around the number are ignored. Anything else is not a number: nullopt.
    static std::optional<DecimalValue> parse(QStringView text, const QLocale& locale);

    // A literal such as "80", "-0.5" or "999.99" ("." as separator). Asserts on
    // anything else; in release builds bad input gives zero.
    static DecimalValue from_ascii(std::string_view text);

    // The nearest double (correctly rounded).
    double to_double() const;

    // Fixed point with `decimals` places, rounded half away from zero from all of
    // the digits, in the separator and minus sign of `locale`. A value that rounds
    // to zero has no sign.
    QString to_text(int decimals, const QLocale& locale) const;

    // Plain ASCII form with every digit, e.g. "-12.3456" (for tests and messages).
    std::string to_ascii() const;

    DecimalValue clamped(const DecimalValue& min, const DecimalValue& max) const;

    friend DecimalValue operator+(const DecimalValue& a, const DecimalValue& b);
    friend DecimalValue operator-(const DecimalValue& a, const DecimalValue& b);
    DecimalValue operator-() const;

    friend bool operator==(const DecimalValue& a, const DecimalValue& b);
    friend std::strong_ordering operator<=>(const DecimalValue& a, const DecimalValue& b);

private:
    // value = (negative ? -1 : 1) * coefficient * 10^exponent, coefficient as decimal
    // digits without leading or trailing zeros; zero is an empty coefficient, not negative.
    bool negative_ = false;
    std::string coefficient_;
    int exponent_ = 0;

    void normalize();
};

}  // namespace dc::format
