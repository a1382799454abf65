// The formatter against a slow path of its own: the exact decimal expansion of the
// double, worked out here with big-integer arithmetic, then rounded by scaling to an
// integer. A digit-rounding fault in either path shows as a difference.

#include "ui/format/number_format.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using dc::format::render_number;

namespace {

// Unsigned big integer in base 10^9, least significant limb first.
class BigInteger {
public:
    // The loop runs at least once, so zero is stored as one limb and decimal() can rely on a last
    // limb being there.
    explicit BigInteger(uint64_t v)
    {
        do {
            limbs_.push_back(static_cast<uint32_t>(v % Base));
            v /= Base;
        } while (v != 0);
    }

    // Schoolbook multiplication from the lowest limb up. A limb below 10^9 times a 32-bit factor
    // plus the carry stays within 64 bits.
    void multiply(uint32_t factor)
    {
        uint64_t carry = 0;
        for (uint32_t& limb : limbs_) {
            const uint64_t product = uint64_t{limb} * factor + carry;
            limb = static_cast<uint32_t>(product % Base);
            carry = product / Base;
        }
        // The carry can be as large as the factor. A factor above 10^9 may therefore need two new
        // limbs, which is why this is a loop.
        while (carry != 0) {
            limbs_.push_back(static_cast<uint32_t>(carry % Base));
            carry /= Base;
        }
    }

    std::string decimal() const
    {
        std::string text = std::to_string(limbs_.back());
        for (auto limb = limbs_.rbegin() + 1; limb != limbs_.rend(); ++limb) {
            // Only the top limb is printed as it is. The lower ones need their leading zeros back:
            // limbs 5 and 1 stand for 1000000005, not 15.
            const std::string part = std::to_string(*limb);
            text += std::string(9 - part.size(), '0') + part;
        }
        return text;
    }

private:
    // With a power of ten as the base, printing only joins the limbs and needs no long division.
    static constexpr uint64_t Base = 1'000'000'000;
    std::vector<uint32_t> limbs_;
};

// |v| = integer / 10^scale exactly.
struct ExactDecimal {
    // Digits without a sign; the callers take the sign from the double itself.
    std::string integer;
    int scale = 0;
};

// Takes the double apart into mantissa * 2^exponent and turns the power of two into a power of
// ten. For 0.5 the mantissa is 2^52 and the exponent -53, so the integer is 2^52 * 5^53 with scale
// 53. The value must be finite, since the exponent field of infinities and NaNs gets no special
// treatment.
ExactDecimal exact_decimal(double v)
{
    // fabs clears the sign bit, so the shift leaves nothing but the exponent field.
    const uint64_t bits = std::bit_cast<uint64_t>(std::fabs(v));
    const int biased_exponent = static_cast<int>(bits >> 52);
    uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
    // Holds for zero and the subnormals, which have no implicit leading mantissa bit. The branch
    // below adds that bit for all other values.
    int binary_exponent = -1074;
    if (biased_exponent != 0) {
        mantissa |= uint64_t{1} << 52;
        binary_exponent = biased_exponent - 1075;
    }
    BigInteger n(mantissa);
    ExactDecimal exact;
    if (binary_exponent >= 0) {
        for (int i = 0; i < binary_exponent; ++i)
            n.multiply(2);
    } else {
        // m / 2^k = m * 5^k / 10^k
        for (int i = 0; i < -binary_exponent; ++i)
            n.multiply(5);
        exact.scale = -binary_exponent;
    }
    exact.integer = n.decimal();
    return exact;
}

std::string strip_leading_zeros(const std::string& digits)
{
    const auto first = digits.find_first_not_of('0');
    return first == std::string::npos ? "0" : digits.substr(first);
}

// Adds one in the last place: "199" becomes "200". When all digits are nines the result is one
// digit longer, "999" to "1000", and callers with a fixed width must allow for that.
std::string plus_one(std::string digits)
{
    int i = static_cast<int>(digits.size()) - 1;
    while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9')
        digits[static_cast<std::size_t>(i--)] = '0';
    if (i < 0)
        return "1" + digits;
    ++digits[static_cast<std::size_t>(i)];
    return digits;
}

// Nearest value with 15 significant digits; an exact tie goes to the even digit,
// as the standard library's correctly rounded conversion does.
ExactDecimal fifteen_significant(ExactDecimal exact)
{
    // Significant digits count from the first nonzero one, so leading zeros have to go before the
    // length is compared.
    exact.integer = strip_leading_zeros(exact.integer);
    if (exact.integer.size() <= 15)
        return exact;
    const std::string head = exact.integer.substr(0, 15);
    const std::string rest = exact.integer.substr(15);
    bool up = rest[0] > '5';
    if (rest[0] == '5') {
        // Nonzero digits after the 5 put the value above the tie, and it goes up whatever the last
        // kept digit is.
        const bool beyond_half = rest.find_first_not_of('0', 1) != std::string::npos;
        up = beyond_half || (head.back() - '0') % 2 == 1;
    }
    ExactDecimal rounded;
    rounded.integer = up ? plus_one(head) : head;
    rounded.scale = exact.scale - static_cast<int>(rest.size());
    // Digits before the point were cut off and zeros take their place: 9007199254740992 keeps
    // 900719925474099 with scale -1 and becomes 9007199254740990.
    if (rounded.scale < 0) {
        rounded.integer += std::string(static_cast<std::size_t>(-rounded.scale), '0');
        rounded.scale = 0;
    }
    return rounded;
}

// round(value * 10^decimals), half away from zero, as a digit string.
std::string scaled_integer(const ExactDecimal& value, int decimals)
{
    // For 2.675 at two decimals the integer is 2675 and the scale 3. One digit is dropped, its 5
    // rounds 267 up, and the result is 268.
    const int dropped = value.scale - decimals;
    if (dropped <= 0)
        return strip_leading_zeros(value.integer + std::string(static_cast<std::size_t>(-dropped), '0'));
    const std::string& digits = value.integer;
    // The value is then below a tenth of the last place shown, too little to round up.
    if (static_cast<int>(digits.size()) < dropped)
        return "0";
    const std::size_t keep = digits.size() - static_cast<std::size_t>(dropped);
    // When all digits are dropped, the first of them still decides: 0.5 at no decimals starts from
    // "0" and becomes "1".
    std::string kept = keep == 0 ? "0" : digits.substr(0, keep);
    if (digits[keep] >= '5')
        kept = plus_one(kept);
    return strip_leading_zeros(kept);
}

// Rounds twice, first to 15 significant digits with ties to even, then to the decimals with ties
// away from zero. The order matters, because the first step can create a tie that the second one
// sends up.
std::string slow_fixed(double v, int decimals)
{
    const std::string scaled = scaled_integer(fifteen_significant(exact_decimal(v)), decimals);
    std::string padded = scaled;
    // Leaves at least one digit before the point: "5" at two decimals is padded to "005" and shown
    // as 0.05.
    if (padded.size() < static_cast<std::size_t>(decimals) + 1)
        padded.insert(0, static_cast<std::size_t>(decimals) + 1 - padded.size(), '0');
    std::string text = (std::signbit(v) && scaled != "0") ? "-" : "";
    text += padded.substr(0, padded.size() - static_cast<std::size_t>(decimals));
    if (decimals > 0) {
        text += '.';
        text += padded.substr(padded.size() - static_cast<std::size_t>(decimals));
    }
    return text;
}

std::string slow_scientific(double v, int decimals)
{
    // Zero has no leading digit to take an exponent from. The comparison also holds for -0.0,
    // which therefore shows no minus.
    if (v == 0.0) {
        std::string zero = "0";
        if (decimals > 0)
            zero.append(".").append(static_cast<std::size_t>(decimals), '0');
        return zero.append("E+000");
    }
    const ExactDecimal value = fifteen_significant(exact_decimal(v));
    const std::string digits = strip_leading_zeros(value.integer);
    // The power of ten of the first digit: 12.5 is "125" with scale 1, which gives 3 - 1 - 1 = 1.
    int exponent = static_cast<int>(digits.size()) - 1 - value.scale;
    const std::size_t wanted = static_cast<std::size_t>(decimals) + 1;
    std::string head = digits.substr(0, std::min(wanted, digits.size()));
    if (digits.size() > wanted && digits[wanted] >= '5')
        head = plus_one(head);
    // Rounding carried into a new digit. 9.99 at one decimal goes from "99" to "100"; the last
    // zero is dropped and the exponent raised, giving 1.0E+001.
    if (head.size() > wanted) {
        head.pop_back();
        ++exponent;
    }
    head.resize(wanted, '0');
    std::string text = std::signbit(v) ? "-" : "";
    text += head.substr(0, 1);
    if (decimals > 0)
        text.append(".").append(head, 1);
    // The exponent is padded to at least three digits.
    const std::string magnitude = std::to_string(std::abs(exponent));
    text += std::string("E") + (exponent < 0 ? "-" : "+") +
            std::string(3 - std::min<std::size_t>(3, magnitude.size()), '0') + magnitude;
    return text;
}

// Hexadecimal text shows the double's exact bits, so a failing value can be entered again without
// loss.
std::string hex(double v)
{
    char buffer[64];
    return {buffer, std::to_chars(std::begin(buffer), std::end(buffer), v, std::chars_format::hex).ptr};
}

// Doubles of every kind: any bit pattern, everyday magnitudes, values near a
// rounding tie of the shown digits, and integers near 2^53 with 16 or 17 digits.
std::vector<double> random_doubles()
{
    // The seed is fixed, so the same values come up on each run with the same standard library.
    std::mt19937_64 random(20240611);
    std::vector<double> values;
    for (int i = 0; i < 1500; ++i) {
        double v;
        do {
            v = std::bit_cast<double>(random());
        } while (!std::isfinite(v));
        values.push_back(v);
    }
    std::uniform_real_distribution<double> everyday(-5000.0, 5000.0);
    std::uniform_int_distribution<int> power(-20, 20);
    for (int i = 0; i < 3000; ++i)
        values.push_back(everyday(random) * std::pow(10.0, power(random)));
    // Decimal texts ending in 5, read as the nearest double.
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> length(1, 16);
    std::uniform_int_distribution<int> exponent(-12, 12);
    for (int i = 0; i < 3000; ++i) {
        std::string text = (random() & 1) ? "-" : "";
        // The remainder keeps the leading digit between 1 and 9, so the text has no leading zero.
        text += static_cast<char>('1' + digit(random) % 9);
        text += '.';
        for (int n = length(random); n > 1; --n)
            text += static_cast<char>('0' + digit(random));
        text += "5e" + std::to_string(exponent(random));
        double v = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), v);
        values.push_back(v);
    }
    // These start from 2^53 up to 2^56 and have more than 15 digits, so digits before the point
    // must be rounded away.
    std::uniform_int_distribution<int64_t> near_2_53(-50'000, 50'000);
    for (int i = 0; i < 500; ++i)
        values.push_back(std::ldexp(1.0, 53 + static_cast<int>(random() % 4)) +
                         static_cast<double>(near_2_53(random)));
    return values;
}

}  // namespace

TEST(NumberFormatRandom, AgreesWithTheExactExpansionForEveryDigitCount)
{
    int failures = 0;
    for (const double v : random_doubles()) {
        for (int n = 0; n <= 15; ++n) {
            const std::string digits = std::to_string(n);
            // The brackets around the field check that literal text is passed through next to the
            // number.
            const std::string fixed = render_number("<{0:F" + digits + "}>", v, {});
            const std::string scientific = render_number("{0:E" + digits + "}", v, {});
            const std::string expected_fixed = std::string("<").append(slow_fixed(v, n)).append(">");
            const std::string expected_scientific = slow_scientific(v, n);
            if (fixed != expected_fixed || scientific != expected_scientific) {
                ADD_FAILURE() << hex(v) << " n=" << n << ": F " << fixed << " vs " << expected_fixed << ", E "
                              << scientific << " vs " << expected_scientific;
                // A fault in rounding would show in thousands of the cases, so the test stops
                // after ten reports.
                if (++failures == 10)
                    return;
            }
        }
    }
}

TEST(NumberFormatRandom, IntegersAgreeWithTheirDecimalDigits)
{
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        const auto u = static_cast<uint32_t>(random());
        // The same 32 bits read as signed, so about half of the draws test negative numbers.
        const auto s = static_cast<int32_t>(u);
        // A 32-bit integer has at most ten digits, so the limit of 15 significant digits cannot
        // alter it and std::to_string gives the expected text.
        ASSERT_EQ(render_number("{0:F0}", u, {}), std::to_string(u));
        ASSERT_EQ(render_number("{0:F0}", s, {}), std::to_string(s));
        ASSERT_EQ(render_number("{0:F2}", s, {}), std::to_string(s) + ".00");
    }
}
