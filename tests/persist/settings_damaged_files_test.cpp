// Thousands of damaged settings files: the load never crashes or hangs, every field ends
// within its clamp, and the fields from the first unreadable value on hold what a 0
// becomes through the clamps.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "persist/settings_file.h"
#include "persist/settings_reader.h"
#include "persist_test_support.h"

using dc::persist::load_settings;
using dc::persist::Longest_Value_Text;
using dc::persist::read_settings_values;

using dc::model::ProcessState;

namespace {

// Positions 0 and 4 in file order are Select_Graph and Scale_M, which take neither a sign of minus
// nor a fraction, so they need their own texts and their own list of bad tokens.
bool is_unsigned_field(int index) { return index == 0 || index == 4; }

// One generated file and what it must load as. An expectation of NaN means "anything
// within the clamps" (a truncated value).
struct DamagedFile {
    QByteArray bytes;
    // When filled it holds 17 entries in file order, which expect_loaded_as relies on. Random
    // bytes leave it empty because nothing here can tell in advance what they read as.
    std::vector<double> expected;  // empty: only the clamps and the reader's own count are checked
};

// All draws come from one engine, so each file depends on every draw made before it. Adding or
// dropping a single pick changes all the files that follow.
class FileMaker {
public:
    explicit FileMaker(uint32_t seed) : random_(seed) {}

    DamagedFile make(int kind)
    {
        switch (kind) {
        case 0:
            return random_bytes(false);
        case 1:
            return random_bytes(true);
        case 2:
            return truncated();
        case 3:
            return damaged_token();
        case 4:
            return garbage_after_value();
        case 5:
            return padded_with_white_space();
        case 6:
            return very_long_number();
        default:
            return valid_with_odd_separators();
        }
    }

private:
    std::mt19937 random_;

    // Both ends are included, so an array's upper bound is its last index and not its size.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    double uniform(double low, double high)
    {
        return std::uniform_real_distribution<double>(low, high)(random_);
    }

    // Values that every clamp leaves as they are, so the expectation is the value itself.
    std::vector<double> valid_values()
    {
        std::vector<double> v(17);
        v[0] = static_cast<double>(std::uniform_int_distribution<uint32_t>()(random_));
        v[1] = uniform(0.1, 200);
        // D_Int must stay below D_Ext or the clamp would move it. A factor of at most 0.999 of the
        // D_Ext just drawn keeps it below, even for the smallest D_Ext of 0.1.
        v[2] = v[1] * uniform(0, 0.999);
        v[3] = uniform(0.1, 500);
        v[4] = pick(1, 50);
        for (int i = 5; i <= 7; ++i)
            v[i] = uniform(-25, 25);
        for (int i = 8; i <= 10; ++i)
            v[i] = uniform(0, 999);
        v[11] = uniform(0, 1);
        v[12] = uniform(0.01, 999.99);
        v[13] = uniform(0.01, 999.99);
        // Beyond 4095 in either direction the load gives 0 instead of the nearest limit, so the
        // range must not be exceeded here.
        v[14] = uniform(-4095, 4095);
        // The last two fields have no range to keep, only finiteness. Exponents up to 300 either
        // way stay clear of the limits of a double, so no text overflows or reads as 0.
        for (int i = 15; i <= 16; ++i)
            v[i] = (pick(0, 1) ? -1 : 1) * std::pow(10.0, uniform(-300, 300));
        return v;
    }

    // A text that reads back exactly, in one of several notations.
    std::string text_of(int index, double value)
    {
        // Fixed notation needs the room: a value near 1e-300 takes "0.", about 299 zeros and up to
        // 17 digits, some 320 characters with its sign.
        char buffer[400];
        std::to_chars_result result{};
        if (is_unsigned_field(index)) {
            result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<uint32_t>(value));
        } else {
            const std::chars_format formats[] = {std::chars_format::general, std::chars_format::scientific,
                                                 std::chars_format::fixed};
            // Without a precision, to_chars writes the shortest text that reads back to the same
            // double, which is why the tests can compare with exact equality.
            result = std::to_chars(buffer, buffer + sizeof buffer, value, formats[pick(0, 2)]);
        }
        std::string text(buffer, result.ptr);
        // to_chars writes no plus sign, so about one in five texts gets one here. A negative value
        // is left out because "+-2.5" is unreadable.
        if (value >= 0 && pick(0, 4) == 0) {
            text = std::string("+") + text;
        }
        return text;
    }

    std::string white_space(int count)
    {
        static const char spaces[] = {' ', '\t', '\n', '\r', '\v', '\f'};
        std::string text;
        for (int i = 0; i < count; ++i)
            text.push_back(spaces[pick(0, 5)]);
        return text;
    }

    struct Layout {
        QByteArray bytes;
        std::vector<std::pair<int, int>> token_spans;  // [begin, end) of each value's text
    };

    Layout join(const std::vector<std::string>& tokens, bool odd_separators = false)
    {
        Layout layout;
        for (const std::string& token : tokens) {
            // White space before a value may be missing, but at least one character follows each
            // value further down. Without it "3" and "20" would run together as 320.
            if (odd_separators)
                layout.bytes.append(white_space(pick(0, 3)).c_str());
            // Taken after any leading white space, so that a span covers the value's text alone
            // and truncated() can tell a cut inside a value from one ahead of it.
            const int begin = static_cast<int>(layout.bytes.size());
            layout.bytes.append(token.data(), static_cast<qsizetype>(token.size()));
            layout.token_spans.emplace_back(begin, static_cast<int>(layout.bytes.size()));
            layout.bytes.append(odd_separators ? white_space(pick(1, 3)).c_str() : "\n");
        }
        return layout;
    }

    std::vector<std::string> texts_of(const std::vector<double>& values)
    {
        std::vector<std::string> tokens;
        for (int i = 0; i < 17; ++i)
            tokens.push_back(text_of(i, values[static_cast<std::size_t>(i)]));
        return tokens;
    }

    // Fields before `failed` as generated, from `failed` on what 0 becomes.
    static std::vector<double> failing_at(const std::vector<double>& values, int failed)
    {
        // The failed field keeps its clamped zero along with all later ones. With failed = 3 the
        // entries 0 to 2 come from values and 3 to 16 stay as they are.
        std::vector<double> expected = clamped_zeros();
        for (int i = 0; i < failed; ++i)
            expected[static_cast<std::size_t>(i)] = values[static_cast<std::size_t>(i)];
        return expected;
    }

    DamagedFile random_bytes(bool number_like)
    {
        static const char alphabet[] = "0123456789+-.eE \t\n\r,naifNIx";
        QByteArray bytes;
        const int size = pick(0, 400);
        for (int i = 0; i < size; ++i) {
            // The size of alphabet counts its closing NUL, so the last usable index is the size
            // minus 2. The other branch draws from all 256 byte values, NUL included.
            bytes.append(number_like ? alphabet[pick(0, sizeof alphabet - 2)]
                                     : static_cast<char>(pick(0, 255)));
        }
        return {bytes, {}};
    }

    DamagedFile truncated()
    {
        const auto values = valid_values();
        const Layout layout = join(texts_of(values));
        // Both extremes are possible: 0 gives an empty file and the full size leaves the file
        // whole.
        const int cut = pick(0, static_cast<int>(layout.bytes.size()));
        std::vector<double> expected = values;
        // 17 means that every value survived the cut, and then the expectation stays the full
        // list.
        int cut_field = 17;
        for (int i = 0; i < 17; ++i) {
            // Finds the first value that lost at least one character. A value ending exactly at
            // the cut lost only its line end and still reads in full, hence the strict comparison.
            if (layout.token_spans[static_cast<std::size_t>(i)].second > cut) {
                cut_field = i;
                break;
            }
        }
        if (cut_field < 17) {
            expected = failing_at(values, cut_field);
            // With the cut at or before the value's first character nothing of it is left, and the
            // clamped zero stands. Otherwise "577" may have become "57", or "-2.5" a lone "-", so
            // neither a value nor a failure can be foretold.
            if (cut > layout.token_spans[static_cast<std::size_t>(cut_field)].first) {
                expected[static_cast<std::size_t>(cut_field)] =
                    std::nan("");  // a shortened value: any clamped value
            }
        }
        return {layout.bytes.left(cut), expected};
    }

    DamagedFile damaged_token()
    {
        // Each of these must fail as a whole: words, signs or points without digits, exponents
        // without digits, and numbers out of range. 1.8e308 lies just above the largest double,
        // about 1.797e308.
        static const char* const bad_doubles[] = {
            "nan",     "NaN",  "inf",      "-inf", "Infinity", "-Infinity", "+nan", "abc",   ",5",
            ".",       "-",    "+",        "--1",  "+-1",      "e5",        "E",    "1e999", "-1e400",
            "1.8e308", "\x01", "\xc3\xa9", ".e1",  "-.",       "#1",        "1e",   "2.5e+", "-3E-"};
        // 4294967296 is one more than 32 bits can hold. The minus signs matter because a reader
        // that wraps modulo 2^32 would accept -4294967295 as 1.
        static const char* const bad_unsigned[] = {"-1",  "-0",  "4294967296", "99999999999999999999",
                                                   "nan", "+-3", ".5",         "-4294967295",
                                                   "inf", "x",   "+",          "-"};
        const auto values = valid_values();
        auto tokens = texts_of(values);
        const int field = pick(0, 16);
        if (is_unsigned_field(field)) {
            tokens[static_cast<std::size_t>(field)] = bad_unsigned[pick(0, std::size(bad_unsigned) - 1)];
        } else {
            tokens[static_cast<std::size_t>(field)] = bad_doubles[pick(0, std::size(bad_doubles) - 1)];
        }
        return {join(tokens).bytes, failing_at(values, field)};
    }

    DamagedFile garbage_after_value()
    {
        // None of these can continue a decimal number, so the value in front ends there and is
        // still read. This array has no closing NUL, so its last index is the size minus 1.
        static const char garbage[] = {',', 'x', ';', '#', '\0', '\x80', '\xff', '/', '%'};
        const auto values = valid_values();
        auto tokens = texts_of(values);
        const int field = pick(0, 16);
        tokens[static_cast<std::size_t>(field)].push_back(garbage[pick(0, sizeof garbage - 1)]);
        // The damage shows one field later: with "80x" in field 3, 80 is kept and field 4 fails on
        // the "x". After field 16 nothing more is read, so all the values hold.
        return {join(tokens).bytes, field == 16 ? values : failing_at(values, field + 1)};
    }

    DamagedFile padded_with_white_space()
    {
        const auto values = valid_values();
        auto tokens = texts_of(values);
        const int field = pick(0, 16);
        auto& token = tokens[static_cast<std::size_t>(field)];
        // The white space goes in front of the value, where it has to be skipped without changing
        // or failing anything, however much there is.
        token = white_space(pick(50'000, 150'000)) + token;
        return {join(tokens).bytes, values};
    }

    static std::string digits_after(const char* start, char digit, int count)
    {
        std::string text(start);
        text.append(static_cast<std::size_t>(count), digit);
        return text;
    }

    DamagedFile very_long_number()
    {
        auto values = valid_values();
        auto tokens = texts_of(values);
        switch (pick(0, 3)) {
        case 0: {  // a double far too large
            // Shifting the upper part skips the unsigned field 4: 3 stays 3, 4 becomes 5 and 15
            // becomes 16.
            int field = pick(1, 15);
            if (field >= 4)
                ++field;  // 1..3 and 5..16: the doubles
            // At least 400 zeros make the number 1e400 or more, beyond any double, so it fails
            // whether its size or its length is noticed first.
            tokens[static_cast<std::size_t>(field)] = digits_after("1", '0', pick(400, 100'000));
            return {join(tokens).bytes, failing_at(values, field)};
        }
        case 1: {  // an unsigned value of a thousand digits
            const int field = pick(0, 1) ? 0 : 4;
            tokens[static_cast<std::size_t>(field)] = digits_after("1", '7', 1000);
            return {join(tokens).bytes, failing_at(values, field)};
        }
        case 2: {  // a double too small: reads as 0 and the file goes on, unless its text is too long
            // From field 5 on, no field's clamp depends on another field, so replacing one value
            // leaves the other expectations valid. A changed D_Ext could pull D_Int along.
            const int field = pick(5, 16);
            const int length = long_text_length();
            // The 3 stands for "0." and the final "1", so the text has exactly the wanted length.
            // A length of 400 gives 397 zeros and the value 1e-398, which is below the smallest
            // double.
            tokens[static_cast<std::size_t>(field)] = digits_after("0.", '0', length - 3) + "1";
            if (length > static_cast<int>(Longest_Value_Text)) {
                return {join(tokens).bytes, failing_at(values, field)};
            }
            // The 0 that was read still passes through the clamps: Weigth and Density become 0.01.
            values[static_cast<std::size_t>(field)] = clamped_zeros()[static_cast<std::size_t>(field)];
            return {join(tokens).bytes, values};
        }
        default: {  // 1 with a very long fraction of zeros: 1, unless its text is too long
            const int field = pick(5, 16);
            const int length = long_text_length();
            tokens[static_cast<std::size_t>(field)] = digits_after("1.", '0', length - 2);
            if (length > static_cast<int>(Longest_Value_Text)) {
                return {join(tokens).bytes, failing_at(values, field)};
            }
            // 1 lies within the clamps of all the fields from 5 to 16, Marker's upper limit
            // included, so it comes through unchanged.
            values[static_cast<std::size_t>(field)] = 1;
            return {join(tokens).bytes, values};
        }
        }
    }

    // A value text's length: often right at the longest that is read, otherwise anywhere
    // from a few hundred characters to far beyond it.
    int long_text_length()
    {
        const int limit = static_cast<int>(Longest_Value_Text);
        // Half of the draws fall within 2 of the limit, where an error of one character would
        // show. A text of exactly the limit must still be read, and one character more must fail.
        return pick(0, 1) ? limit + pick(-2, 2) : pick(400, 100'000);
    }

    DamagedFile valid_with_odd_separators()
    {
        const auto values = valid_values();
        return {join(texts_of(values), true).bytes, values};
    }
};

// Whatever the file held, the load leaves every field here.
void expect_within_clamps(const ProcessState& s)
{
    // The ranges are written as conditions that must be true because every comparison with NaN is
    // false. A NaN in a field therefore fails here too.
    EXPECT_TRUE(s.D_Ext >= 0.1 && s.D_Ext <= 200) << s.D_Ext;
    EXPECT_TRUE(s.D_Int >= 0 && s.D_Int < s.D_Ext) << s.D_Int;
    EXPECT_TRUE(s.Speed_Max >= 0.1 && s.Speed_Max <= 500) << s.Speed_Max;
    EXPECT_TRUE(s.Scale_M >= 1 && s.Scale_M <= 50) << s.Scale_M;
    for (const double deviation : {s.D_Int_Err, s.Speed_Max_Err, s.Power_Q_Max_Err}) {
        EXPECT_TRUE(deviation >= -25 && deviation <= 25) << deviation;
    }
    for (const double gain : {s.P_Factor, s.I_Factor, s.D_Factor}) {
        EXPECT_TRUE(gain >= 0 && gain <= 999) << gain;
    }
    EXPECT_TRUE(s.Marker >= 0 && s.Marker <= 1) << s.Marker;
    EXPECT_TRUE(s.Weigth >= 0.01 && s.Weigth <= 999.99) << s.Weigth;
    EXPECT_TRUE(s.Density >= 0.01 && s.Density <= 999.99) << s.Density;
    EXPECT_TRUE(std::fabs(s.pid_out_msk) <= 4095) << s.pid_out_msk;
    EXPECT_TRUE(std::isfinite(s.sumError)) << s.sumError;
    EXPECT_TRUE(std::isfinite(s.D_Ext_Last)) << s.D_Ext_Last;
    // Exact equality holds only while the load computes this with the same operations in the same
    // order. The lower clamp of Density rules out a division by zero.
    EXPECT_EQ(s.Power_Q_Max, s.Weigth / (s.Density * 1000) / 60);
    // Holds because this test passes no hooks: a handler could change a field after its snapshot
    // was taken.
    EXPECT_EQ(persisted_snapshots(s), persisted_values(s));
}

void expect_loaded_as(const std::vector<double>& loaded, const std::vector<double>& expected)
{
    for (std::size_t i = 0; i < 17; ++i) {
        if (!std::isnan(expected[i])) {
            EXPECT_EQ(loaded[i], expected[i]) << "field " << i + 1;
        }
    }
}

TEST(SettingsDamagedFiles, LoadStaysWithinClampsAndFailureStateRule)
{
    // A fixed seed repeats the same run with the same standard library. The distributions, unlike
    // the engine, may give other numbers in another library.
    constexpr uint32_t seed = 20240611;
    constexpr int files = 4000;
    constexpr int kinds = 8;
    FileMaker maker(seed);
    QTemporaryDir dir;
    const QString path = dir.filePath("sys.ini");
    for (int n = 0; n < files; ++n) {
        // The kinds take turns, which gives 500 files of each.
        const int kind = n % kinds;
        const DamagedFile file = maker.make(kind);
        SCOPED_TRACE(testing::Message() << "seed " << seed << ", file " << n << ", kind " << kind << ", "
                                        << file.bytes.left(200).toPercentEncoding().constData());
        // Written even when there are no bytes, so that the load finds an empty file and not a
        // missing one, for which it would assign the defaults.
        write_bytes(path, file.bytes);
        auto state = fresh_state();
        load_settings(*state, path, {});
        expect_within_clamps(*state);

        // The fields from the first unreadable value on were 0 before the clamps.
        QByteArray bytes = file.bytes;
        // The buffer works on the array it is given without copying it, so bytes must outlive it.
        // The copy is needed because file is const.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        auto read_only = fresh_state();
        // A second read into a state of its own, used only for its count. It gives even the random
        // files, which have no expected values, a rule to be checked against.
        const int values_read = read_settings_values(buffer, *read_only);
        const auto loaded = persisted_values(*state);
        for (int i = values_read; i < 17; ++i) {
            EXPECT_EQ(loaded[static_cast<std::size_t>(i)], clamped_zeros()[static_cast<std::size_t>(i)])
                << "field " << i + 1;
        }
        if (!file.expected.empty()) {
            expect_loaded_as(loaded, file.expected);
        }
        if (HasFailure()) {
            return;  // one file's report is enough to find the fault
        }
    }
}

}  // namespace
