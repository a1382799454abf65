/*
 * Does exact decimal arithmetic on digit strings; binary floating point appears only in to_double.
 * Text enters through parse, which rewrites it from the locale's form into plain ASCII and hands
 * it to from_ascii, while sums and differences go through operator+. Both routes end in normalize,
 * which gives each number a single representation, and the comparisons depend on that form. Locale
 * output is left to the shared digit functions; to_ascii lays out the digits itself.
 */
#include "ui/format/decimal_value.h"

#include <charconv>
#include <limits>

#include <QLocale>
#include <QtGlobal>

#include "ui/format/decimal_digits.h"

namespace dc::format {

namespace {

// Longer texts are refused as numbers: far beyond anything a box can show, and it
// keeps every exponent well inside an int.
constexpr qsizetype Max_Text_Length = 1 << 16;

// Sum of two digit strings of the same scale (the same power of ten for the last digit).
std::string add_digits(const std::string& a, const std::string& b)
{
    // Works from the last digit and reverses at the end. The loop runs once more for a remaining
    // carry: 95 + 7 pushes 2, 0, 1 and returns 102.
    std::string sum;
    sum.reserve(std::max(a.size(), b.size()) + 1);
    int carry = 0;
    for (std::size_t i = 0; i < a.size() || i < b.size() || carry; ++i) {
        int digit = carry;
        if (i < a.size())
            digit += a[a.size() - 1 - i] - '0';
        if (i < b.size())
            digit += b[b.size() - 1 - i] - '0';
        carry = digit / 10;
        sum.push_back(static_cast<char>('0' + digit % 10));
    }
    return {sum.rbegin(), sum.rend()};
}

// a - b for digit strings of the same scale with a >= b.
std::string subtract_digits(const std::string& a, const std::string& b)
{
    std::string difference;
    difference.reserve(a.size());
    int borrow = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        int digit = (a[a.size() - 1 - i] - '0') - borrow;
        if (i < b.size())
            digit -= b[b.size() - 1 - i] - '0';
        borrow = digit < 0;
        // A negative digit wraps by ten and borrows from the next place: 2 - 7 is -5 and gives 5.
        // With a >= b no borrow is left over. Leading zeros can remain, as in 100 - 99 = 001, and
        // the caller's normalize removes them.
        difference.push_back(static_cast<char>('0' + (digit + 10) % 10));
    }
    return {difference.rbegin(), difference.rend()};
}

// Magnitudes of two normalized values.
std::strong_ordering compare_magnitude(const std::string& a_digits, int a_exponent,
                                       const std::string& b_digits, int b_exponent)
{
    if (a_digits.empty() || b_digits.empty())
        return !a_digits.empty() <=> !b_digits.empty();
    // Power of ten just above the leading digit decides first.
    const long a_top = static_cast<long>(a_digits.size()) + a_exponent;
    const long b_top = static_cast<long>(b_digits.size()) + b_exponent;
    // 12 (exponent 0) has top 2 and 0.99 (digits 99, exponent -2) has top 0, so 12 is greater
    // before a digit is compared.
    if (a_top != b_top)
        return a_top <=> b_top;
    // Same leading place: no trailing zeros, so digit order is numeric order.
    return a_digits.compare(b_digits) <=> 0;
}

}  // namespace

void DecimalValue::normalize()
{
    const auto first = coefficient_.find_first_not_of('0');
    if (first == std::string::npos) {
        // Zero loses its sign and exponent too, so "-0.00" ends up the same as a default value.
        coefficient_.clear();
        negative_ = false;
        exponent_ = 0;
        return;
    }
    coefficient_.erase(0, first);
    const auto last = coefficient_.find_last_not_of('0');
    // Each trailing zero dropped raises the exponent by one, which keeps the value: 12300 at
    // exponent -2 becomes 123 at exponent 0. This has to come before the erase, since it reads the
    // old size.
    exponent_ += static_cast<int>(coefficient_.size() - 1 - last);
    coefficient_.erase(last + 1);
}

DecimalValue DecimalValue::from_ascii(std::string_view text)
{
    DecimalValue value;
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        value.negative_ = text[i++] == '-';
    bool point_seen = false;
    bool digit_seen = false;
    int decimals = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            value.coefficient_.push_back(c);
            digit_seen = true;
            // Adds one for a digit after the point, so "12.50" counts 2: coefficient 1250 at
            // exponent -2, which normalize turns into 125 at exponent -1.
            decimals += point_seen;
        } else if (c == '.' && !point_seen) {
            point_seen = true;
        } else {
            // A second point or a foreign character leaves `i` short of the end, which the test
            // below takes as malformed.
            break;
        }
    }
    const bool well_formed =
        digit_seen && i == text.size() && text.size() <= static_cast<std::size_t>(Max_Text_Length);
    Q_ASSERT_X(well_formed, "DecimalValue::from_ascii", "not a decimal literal");
    if (!well_formed)
        return {};
    value.exponent_ = -decimals;
    value.normalize();
    return value;
}

std::optional<DecimalValue> DecimalValue::parse(QStringView text, const QLocale& locale)
{
    text = text.trimmed();
    if (text.isEmpty() || text.size() > Max_Text_Length)
        return std::nullopt;

    // Bring the text into the plain form of from_ascii: the locale's signs and
    // separator become ASCII, ASCII signs are taken too (the keyboard's minus).
    std::string ascii;
    ascii.reserve(static_cast<std::size_t>(text.size()));
    const QString minus = locale.negativeSign();
    const QString plus = locale.positiveSign();
    // The locale's signs are matched first and as whole strings, since they need not be ASCII or a
    // single character. A plus is dropped, as from_ascii takes an unsigned number as positive.
    if (!minus.isEmpty() && text.startsWith(minus)) {
        ascii.push_back('-');
        text = text.mid(minus.size());
    } else if (!plus.isEmpty() && text.startsWith(plus)) {
        text = text.mid(plus.size());
    } else if (text.startsWith(u'-') || text.startsWith(u'+')) {
        if (text.front() == u'-')
            ascii.push_back('-');
        text = text.mid(1);
    }
    const QString separator = locale.decimalPoint();
    bool point_seen = false;
    bool digit_seen = false;
    while (!text.isEmpty()) {
        const QChar c = text.front();
        // Only the ASCII digits are taken. Grouping is not: "1,234.5" in the C locale stops at the
        // comma and gives nullopt.
        if (c >= u'0' && c <= u'9') {
            ascii.push_back(static_cast<char>(c.unicode()));
            digit_seen = true;
            text = text.mid(1);
        } else if (!point_seen && !separator.isEmpty() && text.startsWith(separator)) {
            ascii.push_back('.');
            point_seen = true;
            text = text.mid(separator.size());
        } else {
            return std::nullopt;
        }
    }
    // A lone sign or separator gets this far and has to be refused here, because from_ascii would
    // assert on it.
    if (!digit_seen)
        return std::nullopt;
    return from_ascii(ascii);
}

double DecimalValue::to_double() const
{
    if (coefficient_.empty())
        return 0.0;
    // Coefficient and exponent become one literal, 12.5 being "125e-1", so that from_chars rounds
    // once. Scaling a converted coefficient by a power of ten could round twice.
    std::string text = coefficient_;
    text += 'e';
    char exponent[16];
    text.append(exponent, std::to_chars(std::begin(exponent), std::end(exponent), exponent_).ptr);
    double magnitude = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond the doubles: overflow to infinity, underflow to zero.
        const long top = static_cast<long>(coefficient_.size()) + exponent_;
        // On this error from_chars leaves `magnitude` alone, so the direction comes from the place
        // of the leading digit: 1e400 has top 401 and 1e-400 has top -399.
        magnitude = top > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative_ ? -magnitude : magnitude;
}

QString DecimalValue::to_text(int decimals, const QLocale& locale) const
{
    Q_ASSERT(decimals >= 0);
    DecimalDigits number;
    number.negative = negative_;
    number.digits = coefficient_;
    // The member exponent belongs to the last digit, that of DecimalDigits to the first: 12.5 is
    // 125 at -1, and -1 + 3 - 1 = 1.
    number.exponent = coefficient_.empty() ? 0 : exponent_ + static_cast<int>(coefficient_.size()) - 1;
    return QString::fromStdString(fixed_text(number, decimals, number_locale(locale)));
}

std::string DecimalValue::to_ascii() const
{
    if (coefficient_.empty())
        return "0";
    std::string text = negative_ ? "-" : "";
    const long size = static_cast<long>(coefficient_.size());
    if (exponent_ >= 0) {
        text += coefficient_;
        text.append(static_cast<std::size_t>(exponent_), '0');
    } else if (-static_cast<long>(exponent_) < size) {
        // The point falls within the digits: 12345 at exponent -2 has 5 - 2 = 3 digits before it,
        // giving 123.45.
        const auto integer_digits = static_cast<std::size_t>(size + exponent_);
        text += coefficient_.substr(0, integer_digits);
        text += '.';
        text += coefficient_.substr(integer_digits);
    } else {
        text += "0.";
        // The point stands before all the digits: 5 at exponent -3 needs 3 - 1 = 2 zeros and gives
        // 0.005.
        text.append(static_cast<std::size_t>(-static_cast<long>(exponent_) - size), '0');
        text += coefficient_;
    }
    return text;
}

DecimalValue DecimalValue::clamped(const DecimalValue& min, const DecimalValue& max) const
{
    Q_ASSERT(min <= max);
    if (*this < min)
        return min;
    if (*this > max)
        return max;
    return *this;
}

DecimalValue operator+(const DecimalValue& a, const DecimalValue& b)
{
    if (a.coefficient_.empty())
        return b;
    if (b.coefficient_.empty())
        return a;
    // Both at the scale of the finer one.
    const int exponent = std::min(a.exponent_, b.exponent_);
    // Zeros appended to the coarser operand bring both to one scale: 1.5 + 0.25 is 150 + 25 at
    // exponent -2, so 175.
    const std::string a_digits =
        a.coefficient_ + std::string(static_cast<std::size_t>(a.exponent_ - exponent), '0');
    const std::string b_digits =
        b.coefficient_ + std::string(static_cast<std::size_t>(b.exponent_ - exponent), '0');

    DecimalValue sum;
    sum.exponent_ = exponent;
    if (a.negative_ == b.negative_) {
        sum.negative_ = a.negative_;
        sum.coefficient_ = add_digits(a_digits, b_digits);
    } else if (compare_magnitude(a.coefficient_, a.exponent_, b.coefficient_, b.exponent_) >= 0) {
        // Equal magnitudes come here as well; their difference is all zeros, and normalize then
        // drops the sign set here.
        sum.negative_ = a.negative_;
        sum.coefficient_ = subtract_digits(a_digits, b_digits);
    } else {
        // The operands are swapped because subtract_digits needs the larger one first. For 0.5 +
        // -2 that is 20 - 5 = 15 at exponent -1 with the sign of b: -1.5.
        sum.negative_ = b.negative_;
        sum.coefficient_ = subtract_digits(b_digits, a_digits);
    }
    sum.normalize();
    return sum;
}

DecimalValue DecimalValue::operator-() const
{
    DecimalValue negated = *this;
    // Zero has to stay unsigned, so it is returned unchanged.
    if (!negated.coefficient_.empty())
        negated.negative_ = !negated.negative_;
    return negated;
}

DecimalValue operator-(const DecimalValue& a, const DecimalValue& b) { return a + -b; }

bool operator==(const DecimalValue& a, const DecimalValue& b) { return (a <=> b) == 0; }

std::strong_ordering operator<=>(const DecimalValue& a, const DecimalValue& b)
{
    const auto sign = [](const DecimalValue& v) { return v.coefficient_.empty() ? 0 : v.negative_ ? -1 : 1; };
    if (sign(a) != sign(b))
        return sign(a) <=> sign(b);
    const auto magnitude = compare_magnitude(a.coefficient_, a.exponent_, b.coefficient_, b.exponent_);
    // Among negatives the larger magnitude is the smaller value, so the result is reversed: -3
    // against -2 compares greater by magnitude and less here.
    if (sign(a) < 0)
        return 0 <=> magnitude;
    return magnitude;
}

}  // namespace dc::format
