// How the two files write numbers, and that the settings reader reads back what the writer
// wrote (rounded to 6 digits) and rejects what it writes for non-finite values.

#include <gtest/gtest.h>

#include <QBuffer>

#include <cmath>
#include <limits>

#include "persist/number_text.h"
#include "persist/settings_reader.h"
#include "persist/settings_writer.h"
#include "persist_test_support.h"

using dc::persist::export_number_text;
using dc::persist::read_settings_values;
using dc::persist::settings_file_text;
using dc::persist::settings_number_text;

using dc::model::ProcessState;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

struct TextCase {
    double value;
    const char* text;
};

// Fixed notation is used while the exponent, taken after rounding to six digits, lies between -4
// and 5; trailing zeros are dropped. So 0.0001 stays fixed and 0.00001 becomes 1e-05, while
// 999999.5 rounds up to 1000000, whose exponent 6 gives 1e+06. Negative zero keeps its sign.
TEST(SettingsNumberText, GeneralNotationWithSixSignificantDigits)
{
    const TextCase cases[] = {
        {3.6, "3.6"},
        {2.0, "2"},
        {0.00001, "1e-05"},
        {0.3456789, "0.345679"},
        {0.0001, "0.0001"},
        {123456, "123456"},
        {123456.7, "123457"},
        {999999.5, "1e+06"},
        {1234567, "1.23457e+06"},
        {1e100, "1e+100"},
        {-2.5, "-2.5"},
        {-0.000123456789, "-0.000123457"},
        {-4095, "-4095"},
        {-1.5e-300, "-1.5e-300"},
        {0.0, "0"},
        {-0.0, "-0"},
        {100000, "100000"},
        {0.000099999951, "0.0001"},  // rounding to 6 digits moves the exponent into fixed range
        {2.2250738585072014e-308, "2.22507e-308"},
        {1e-310, "1e-310"},  // subnormal
        {4.9406564584124654e-324, "4.94066e-324"},
        {-1.7976931348623157e308, "-1.79769e+308"},
        {5.01, "5.01"},
        {3.5900000000000003, "3.59"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(settings_number_text(c.value), c.text) << c.value;
    }
}

// The sign of an infinity is kept, that of a NaN is dropped.
TEST(NonFiniteWords, AreWrittenAsWordsInBothFiles)
{
    EXPECT_EQ(settings_number_text(nan), "NaN");
    EXPECT_EQ(settings_number_text(-nan), "NaN");
    EXPECT_EQ(settings_number_text(inf), "Infinity");
    EXPECT_EQ(settings_number_text(-inf), "-Infinity");
    EXPECT_EQ(export_number_text(nan), "NaN");
    EXPECT_EQ(export_number_text(inf), "Infinity");
    EXPECT_EQ(export_number_text(-inf), "-Infinity");
}

// Always one digit, four decimals and an exponent of at least two digits, for zero too. The cases
// near a tie show that rounding goes by the exact binary value, not by the decimal literal in the
// source.
TEST(ExportNumberText, ScientificWithFourDecimals)
{
    const TextCase cases[] = {
        {0.0000123456, "1.2346e-05"},
        {-1.0, "-1.0000e+00"},
        {2048, "2.0480e+03"},
        {0.0, "0.0000e+00"},
        {3.6, "3.6000e+00"},
        {1e100, "1.0000e+100"},
        {-1e-300, "-1.0000e-300"},
        // The double lies just below the tie: rounded from the exact value.
        {2.00005, "2.0000e+00"},
        {0.000123455, "1.2345e-04"},  // likewise
        {1.23455, "1.2346e+00"},      // just above the tie
        {9.99995, "1.0000e+01"},      // a carry makes a new leading digit
        {4095, "4.0950e+03"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(export_number_text(c.value), c.text) << c.value;
    }
}

// The writer's text, read back by the reader, as the next start sees it.
std::unique_ptr<ProcessState> write_and_read(const ProcessState& written, int* values_read = nullptr)
{
    QByteArray text = settings_file_text(written);
    // The buffer works on text itself rather than on a copy, so text has to outlive it.
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    // Fields the reader does not reach keep the values of a fresh state, which is how the tests
    // see where it stopped.
    auto read = fresh_state();
    const int count = read_settings_values(buffer, *read);
    if (values_read != nullptr) {
        *values_read = count;
    }
    return read;
}

// All 17 values differ, so two fields in the wrong order would show in the text and in the values
// read back.
TEST(SettingsFileText, SeventeenLinesInFileOrderWithLineFeeds)
{
    auto s = fresh_state();
    // The largest 32-bit value is written with all its digits; six significant digits would give
    // 4.29497e+09 and lose flags.
    s->Select_Graph = 0xFFFFFFFFu;
    s->D_Ext = 3.6;
    s->D_Int = 0.3456789;
    s->Speed_Max = 500;
    s->Scale_M = 50;
    s->D_Int_Err = -25;
    s->Speed_Max_Err = 0.00001;
    s->Power_Q_Max_Err = -0.5;
    s->P_Factor = 999;
    s->I_Factor = 4999.123;
    s->D_Factor = 1e-7;
    s->Marker = 0.25;
    s->Weigth = 999.99;
    s->Density = 1.25;
    s->pid_out_msk = -4095;
    s->sumError = 1234567.8;
    s->D_Ext_Last = 3.5900000000000003;
    EXPECT_EQ(settings_file_text(*s),
              lines({"4294967295", "3.6", "0.345679", "500", "50", "-25", "1e-05", "-0.5", "999", "4999.12",
                     "1e-07", "0.25", "999.99", "1.25", "-4095", "1.23457e+06", "3.59"}));

    int values_read = 0;
    const auto back = write_and_read(*s, &values_read);
    EXPECT_EQ(values_read, 17);
    // These are the rounded values, not the ones set above: D_Int was 0.3456789 and comes back as
    // 0.345679.
    const std::vector<double> expected{4294967295.0, 3.6,  0.345679, 500,         50,    -25,
                                       1e-05,        -0.5, 999,      4999.12,     1e-07, 0.25,
                                       999.99,       1.25, -4095,    1.23457e+06, 3.59};
    EXPECT_EQ(persisted_values(*back), expected);
}

TEST(SettingsFileText, ExtremeFiniteValuesReadBack)
{
    auto s = fresh_state();
    s->pid_out_msk = -0.0;
    s->sumError = 4.9406564584124654e-324;  // the smallest subnormal
    s->D_Ext_Last = -1.7976931348623157e308;
    int values_read = 0;
    const auto back = write_and_read(*s, &values_read);
    EXPECT_EQ(values_read, 17);
    // Negative zero compares equal to 0, so the sign needs a check of its own.
    EXPECT_TRUE(back->pid_out_msk == 0 && std::signbit(back->pid_out_msk));
    // The text is 4.94066e-324, and the double nearest to that is again the smallest subnormal, so
    // nothing is lost.
    EXPECT_EQ(back->sumError, 4.9406564584124654e-324);
    // Rounding goes toward zero here. One step up in the sixth digit, 1.79770e+308, would be
    // beyond the largest double.
    EXPECT_EQ(back->D_Ext_Last, -1.79769e308);  // rounded to 6 digits, still finite
}

// sumError is the 16th field, so 15 values are read before the word that is rejected.
TEST(SettingsFileText, NonFiniteValueStopsTheReaderAtThatField)
{
    for (const double bad : {nan, inf, -inf}) {
        auto s = fresh_state();
        s->D_Ext = 3.6;
        s->pid_out_msk = 7;
        s->sumError = bad;
        // A valid value after the bad one: it must stay unread, which shows that the reader stops
        // instead of skipping one line.
        s->D_Ext_Last = 2.5;
        int values_read = 0;
        const auto back = write_and_read(*s, &values_read);
        EXPECT_EQ(values_read, 15) << bad;
        EXPECT_EQ(back->D_Ext, 3.6);
        EXPECT_EQ(back->pid_out_msk, 7);
        EXPECT_EQ(back->sumError, 0);
        EXPECT_EQ(back->D_Ext_Last, 0);
    }
}

}  // namespace
