// A value text longer than Longest_Value_Text is unreadable (the failure state), and the
// reader takes no more of such a text than the bound, however long it is.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QIODevice>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <string>

#include "persist/settings_file.h"
#include "persist/settings_reader.h"
#include "persist_test_support.h"

using dc::persist::load_settings;
using dc::persist::Longest_Value_Text;
using dc::persist::read_settings_values;

using dc::model::ProcessState;

namespace {

constexpr int Longest = static_cast<int>(Longest_Value_Text);

int read_values(QByteArray bytes, ProcessState& state)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return read_settings_values(buffer, state);
}

// "1." and zeros: the number 1 in a text of `length` characters.
QByteArray one_written_in(int length) { return "1." + QByteArray(length - 2, '0'); }

TEST(SettingsLongValue, TextsUpToTheLongestAreReadLongerOnesAreNot)
{
    struct Case {
        int length;
        int values_read;  // the long text is the second value
        double d_ext;
    };
    for (const Case c : {Case{Longest - 1, 17, 1}, Case{Longest, 17, 1}, Case{Longest + 1, 1, 0},
                         Case{Longest + 2, 1, 0}, Case{10 * Longest, 1, 0}}) {
        SCOPED_TRACE(c.length);
        QByteArray text = "7\n" + one_written_in(c.length) + "\n";
        for (int i = 3; i <= 17; ++i) {
            text += "2\n";
        }
        auto state = fresh_state();
        EXPECT_EQ(read_values(text, *state), c.values_read);
        EXPECT_EQ(state->Select_Graph, 7u);
        EXPECT_EQ(state->D_Ext, c.d_ext);
        EXPECT_EQ(state->D_Ext_Last, c.values_read == 17 ? 2 : 0);
    }
}

TEST(SettingsLongValue, ValuesAfterALongOneInTheSameRunAreRead)
{
    // One run of number characters far beyond the bound, but no value in it is too long:
    // "+2" ends the first double, and so on.
    QByteArray text = "7 " + one_written_in(Longest - 10);
    for (int i = 3; i <= 17; ++i) {
        text += "+" + one_written_in(Longest / 2) + "+2";
    }
    auto state = fresh_state();
    ASSERT_EQ(read_values(text, *state), 17);
    EXPECT_EQ(state->D_Ext, 1);
    EXPECT_EQ(state->D_Int, 1);
    EXPECT_EQ(state->Speed_Max, 2);
}

// A stream of `digits` digits after a first line, as a sequential device that counts
// what it hands out.
class EndlessNumber : public QIODevice {
public:
    EndlessNumber(QByteArray start, qint64 digits) : start_(std::move(start)), digits_(digits)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    qint64 handed_out() const { return handed_out_; }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        qint64 n = 0;
        while (n < max && handed_out_ < static_cast<qint64>(start_.size())) {
            data[n++] = start_[static_cast<qsizetype>(handed_out_++)];
        }
        const qint64 digits = std::min(max - n, static_cast<qint64>(start_.size()) + digits_ - handed_out_);
        std::memset(data + n, '7', static_cast<std::size_t>(digits));
        handed_out_ += digits;
        return n + digits;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray start_;
    qint64 digits_;
    qint64 handed_out_ = 0;
};

TEST(SettingsLongValue, AnEndlessNumberIsReadOnlyToTheBound)
{
    constexpr qint64 digits = 50'000'000;
    EndlessNumber device("0\n3.6\n", digits);
    auto state = fresh_state();
    EXPECT_EQ(read_settings_values(device, *state), 2);
    EXPECT_EQ(state->D_Ext, 3.6);
    EXPECT_EQ(state->D_Int, 0);
    // The bound and one read-ahead buffer of the device, nowhere near the whole number.
    EXPECT_LT(device.handed_out(), 1'000'000);
}

TEST(SettingsLongValue, FileOfFiftyMillionDigitsLoadsInTheFailureState)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sys.ini");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("577\n3.6\n2\n80\n");
        const QByteArray million(1'000'000, '9');
        for (int i = 0; i < 50; ++i) {
            ASSERT_EQ(file.write(million), million.size());
        }
        file.write("\n1.5\n-2.5\n3\n20\n100\n10\n0.5\n100\n1.25\n-4095\n0.125\n3.59\n");
    }
    auto state = fresh_state();
    load_settings(*state, path, {});
    std::vector<double> expected = clamped_zeros();  // from Scale_M, the fifth value, on
    expected[0] = 577;
    expected[1] = 3.6;
    expected[2] = 2;
    expected[3] = 80;
    EXPECT_EQ(persisted_values(*state), expected);
    EXPECT_EQ(persisted_snapshots(*state), expected);
}

}  // namespace
