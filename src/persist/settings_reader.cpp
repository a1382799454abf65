#include "persist/settings_reader.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "persist/settings_fields.h"

namespace dc::persist {

using dc::model::Field;
using dc::model::ProcessState;

namespace {

bool is_white_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Everything a decimal number may contain. One value can consume at most the run of
// these characters that starts after the white space; what it leaves of the run is
// where the next value starts.
bool is_number_char(char c)
{
    return is_digit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// Hands out the text where the next value begins: the run of number characters there,
// but never more than Longest_Value_Text + 1 of them, so that one endless number is
// neither held in memory nor read to its end. Reads the device one byte at a time (QFile
// buffers), so a file of any size or content is read only as far as the 17 values go.
class RunScanner {
public:
    explicit RunScanner(QIODevice& device) : device_(device) {}

    // After white space, the run that begins the next value, completed from the device
    // up to the bound; empty when the next character cannot begin a number or the file
    // has ended. What the last value left of its run comes first, without white space.
    std::string_view next_run()
    {
        char c = 0;
        if (pending_.empty()) {
            do {
                if (!next_char(c)) {
                    return {};
                }
            } while (is_white_space(c));
            if (!is_number_char(c)) {
                hold(c);
                return {};
            }
            pending_.push_back(c);
        }
        while (pending_.size() <= Longest_Value_Text && next_char(c)) {
            if (!is_number_char(c)) {
                hold(c);  // the value after the run's rest starts here
                break;
            }
            pending_.push_back(c);
        }
        return pending_;
    }

    // The value used the first `length` characters of the run.
    void consume(std::size_t length) { pending_.erase(0, length); }

private:
    bool next_char(char& c)
    {
        if (has_held_) {
            has_held_ = false;
            c = held_;
            return true;
        }
        return device_.getChar(&c);
    }
    void hold(char c)
    {
        held_ = c;
        has_held_ = true;
    }

    QIODevice& device_;
    std::string pending_;
    char held_ = 0;
    bool has_held_ = false;
};

// Whether an out-of-range number (digits, optional fraction, optional exponent) is too
// large for a double rather than too small: from_chars reports both alike. A number too
// small reads as zero, as the C library's strtod gives it.
bool too_large_for_double(std::string_view number)
{
    // Decimal exponent of the leading non-zero digit before the explicit exponent.
    long long lead = 0;
    bool found = false;
    std::size_t i = 0;
    while (i < number.size() && is_digit(number[i])) {
        ++i;
    }
    const std::size_t integer_digits = i;
    for (std::size_t k = 0; k < integer_digits && !found; ++k) {
        if (number[k] != '0') {
            lead = static_cast<long long>(integer_digits - 1 - k);
            found = true;
        }
    }
    if (i < number.size() && number[i] == '.') {
        ++i;
        for (long long place = -1; i < number.size() && is_digit(number[i]); ++i, --place) {
            if (!found && number[i] != '0') {
                lead = place;
                found = true;
            }
        }
    }
    long long exponent = 0;
    bool exponent_negative = false;
    if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        if (i < number.size() && (number[i] == '+' || number[i] == '-')) {
            exponent_negative = number[i] == '-';
            ++i;
        }
        constexpr long long saturation = 1'000'000'000'000LL;
        for (; i < number.size() && is_digit(number[i]); ++i) {
            if (exponent < saturation) {
                exponent = exponent * 10 + (number[i] - '0');
            }
        }
    }
    if (exponent_negative) {
        exponent = -exponent;
    }
    return found && lead + exponent >= 0;
}

// How much of `run` formatted input takes for a double: an optional sign, digits with at
// most one ".", and, once a digit was seen, "e" or "E" with an optional sign and digits.
// All of that text must make the number, so "1e" or "1e+" is unreadable rather than 1.
std::size_t double_text_length(std::string_view run)
{
    std::size_t i = 0;
    if (i < run.size() && (run[i] == '+' || run[i] == '-')) {
        ++i;
    }
    bool seen_digit = false;
    bool seen_point = false;
    for (; i < run.size(); ++i) {
        if (is_digit(run[i])) {
            seen_digit = true;
        } else if (run[i] == '.' && !seen_point) {
            seen_point = true;
        } else {
            break;
        }
    }
    if (seen_digit && i < run.size() && (run[i] == 'e' || run[i] == 'E')) {
        ++i;
        if (i < run.size() && (run[i] == '+' || run[i] == '-')) {
            ++i;
        }
        while (i < run.size() && is_digit(run[i])) {
            ++i;
        }
    }
    return i;
}

bool parse_value(std::string_view run, double& value, std::size_t& used)
{
    std::size_t start = 0;
    bool negative = false;
    if (!run.empty() && (run[0] == '+' || run[0] == '-')) {
        negative = run[0] == '-';
        start = 1;
    }
    // A digit, or "." and a digit, must come first: from_chars would also take a sign.
    const std::string_view rest = run.substr(start);
    const bool begins_number =
        !rest.empty() && (is_digit(rest[0]) || (rest[0] == '.' && rest.size() > 1 && is_digit(rest[1])));
    if (!begins_number) {
        return false;
    }
    double magnitude = 0;
    const auto result =
        std::from_chars(rest.data(), rest.data() + rest.size(), magnitude, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument) {
        return false;
    }
    if (result.ec == std::errc::result_out_of_range) {
        if (too_large_for_double(
                std::string_view(rest.data(), static_cast<std::size_t>(result.ptr - rest.data())))) {
            return false;
        }
        magnitude = 0;
    }
    used = static_cast<std::size_t>(result.ptr - run.data());
    if (used != double_text_length(run)) {
        return false;  // an exponent without digits
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

bool parse_value(std::string_view run, uint32_t& value, std::size_t& used)
{
    // A plus is accepted as formatted input does; a minus before an unsigned value is not.
    const std::size_t start = !run.empty() && run[0] == '+' ? 1 : 0;
    if (start >= run.size() || !is_digit(run[start])) {
        return false;
    }
    uint32_t parsed = 0;
    const auto result = std::from_chars(run.data() + start, run.data() + run.size(), parsed);
    if (result.ec != std::errc{}) {
        return false;  // more than 32 bits
    }
    value = parsed;
    used = static_cast<std::size_t>(result.ptr - run.data());
    return true;
}

template <typename Field>
bool read_value(RunScanner& scanner, Field& field)
{
    const std::string_view run = scanner.next_run();
    Field value{};
    std::size_t used = 0;
    // A value beyond the bound took every character of the run, which was cut there. A
    // value within it was followed in the run by the character that ends it, so it was
    // parsed as from the whole text.
    if (!parse_value(run, value, used) || used > Longest_Value_Text) {
        field = 0;
        return false;
    }
    field = value;
    scanner.consume(used);
    return true;
}

}  // namespace

int read_settings_values(QIODevice& file, ProcessState& state)
{
    RunScanner scanner(file);
    int read = 0;
    bool failed = false;
    visit_persisted_fields(state, [&](auto& field, auto& /*snapshot*/) {
        if (failed) {
            return;
        }
        if (read_value(scanner, field)) {
            ++read;
        } else {
            failed = true;
        }
    });
    return read;
}

}  // namespace dc::persist
