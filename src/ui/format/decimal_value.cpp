#include "ui/format/decimal_value.h"

#include <QLocale>

// Interfaces only so far; the arithmetic follows.
std::optional<DecimalValue> DecimalValue::parse(QStringView, const QLocale&) { return std::nullopt; }
DecimalValue DecimalValue::fromAscii(std::string_view) { return {}; }
double DecimalValue::toDouble() const { return 0.0; }
QString DecimalValue::toText(int, const QLocale&) const { return {}; }
std::string DecimalValue::toAscii() const { return "0"; }
DecimalValue DecimalValue::clamped(const DecimalValue& min, const DecimalValue&) const { return min; }
DecimalValue operator+(const DecimalValue& a, const DecimalValue&) { return a; }
DecimalValue operator-(const DecimalValue& a, const DecimalValue&) { return a; }
DecimalValue DecimalValue::operator-() const { return *this; }
bool operator==(const DecimalValue&, const DecimalValue&) { return true; }
std::strong_ordering operator<=>(const DecimalValue&, const DecimalValue&) { return std::strong_ordering::equal; }
void DecimalValue::normalize() {}
