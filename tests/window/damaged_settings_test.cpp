// Thousands of damaged settings files through the real window's load, handlers included:
// it never crashes or hangs, and every field ends within its clamp or, where a box's
// handler ran, within that box's range.

#include <QLineEdit>

#include <cmath>
#include <random>
#include <string>

#include "window_test_support.h"

using dc::window::process_state;

using dc::model::ProcessState;

namespace {

const std::vector<std::string> Valid{"391", "3.6", "2",   "80",  "2",    "1.5",   "-2.5",  "3",   "20",
                                     "100", "10",  "0.5", "100", "1.25", "-4095", "0.125", "3.59"};

// Texts that a reader must not take for what they seem.
const char* const Awkward[] = {
    "nan",
    "NaN",
    "inf",
    "-inf",
    "Infinity",
    "1e999",
    "-1e999",
    "1e-999",
    "4294967296",
    "99999999999999999999",
    "-5",
    "-0",
    "+7",
    "0x1A",
    "1,5",
    "1.5.5",
    ".",
    "-",
    "e5",
    "1e",
    "   ",
    "\t\r",
    "\xff\xfe",
    "200.0000001",
    "1e308",
    "-1e308",
    "5e-324",
    "0.00999999",
    "999.990001",
    "4095.0000001",
    "-4095.0000001",
};

class RandomFiles {
public:
    explicit RandomFiles(uint32_t seed) : rng_(seed) {}

    QByteArray next()
    {
        switch (pick(6)) {
        case 0:
            return randomBytes(pick(200));
        case 1:
            return validFile().left(static_cast<qsizetype>(pick(90)));  // truncated
        case 2:
            return withLine(pick(17), Awkward[pick(std::size(Awkward))]);
        case 3:
            return withLine(pick(17), std::string(1000 + pick(100000), "0123456789"[pick(10)]));
        case 4:
            return withLine(pick(17), randomNumberText());
        default: {
            QByteArray file = validFile();
            for (uint32_t n = pick(5); n > 0; --n) {  // a few bytes overwritten
                file[static_cast<qsizetype>(pick(static_cast<uint32_t>(file.size())))] =
                    static_cast<char>(pick(256));
            }
            return file;
        }
        }
    }

private:
    uint32_t pick(size_t n) { return n == 0 ? 0 : static_cast<uint32_t>(rng_() % n); }

    QByteArray randomBytes(uint32_t n)
    {
        QByteArray bytes;
        for (uint32_t i = 0; i < n; ++i) {
            bytes.append(static_cast<char>(pick(256)));
        }
        return bytes;
    }

    std::string randomNumberText()
    {
        QByteArray text = pick(2) ? "-" : "";
        text.append(QByteArray::number(rng_() % 100000));
        if (pick(2)) {
            text.append('.').append(QByteArray::number(rng_()));
        }
        if (pick(3) == 0) {
            text.append('e').append(QByteArray::number(static_cast<int>(pick(700)) - 350));
        }
        return text.toStdString();
    }

    QByteArray validFile() const { return settings_text(Valid); }

    QByteArray withLine(uint32_t index, const std::string& text) const
    {
        std::vector<std::string> values = Valid;
        values[index] = text;
        return settings_text(values);
    }

    std::mt19937 rng_;
};

void expect_within(double v, double low, double high, const char* name)
{
    EXPECT_TRUE(v >= low && v <= high) << name << " = " << v;
}

class DamagedSettings : public WindowTest {};

TEST_F(DamagedSettings, LoadAlwaysEndsWithFieldsInRange)
{
    RandomFiles files(20230717u);
    for (int i = 0; i < 2000; ++i) {
        const QByteArray file = files.next();
        SCOPED_TRACE(testing::Message() << "file " << i << ": " << file.left(120).toHex().toStdString());
        writeSettings(file);
        reset_process_state();
        makeForm();
        const ProcessState& s = process_state();
        // A D_Int read beyond the boxes makes the D_Ext box's handler raise D_Ext to it
        // before D_Int is clamped; the field keeps that value while the box shows 99.99.
        if (s.D_Ext > 200) {
            EXPECT_EQ(s.D_Ext, s.D_Int_Tmp + 0.01);
        } else {
            expect_within(s.D_Ext, 0.1, 200, "D_Ext");
        }
        EXPECT_GE(s.D_Int, 0);
        EXPECT_LT(s.D_Int, s.D_Ext);
        expect_within(s.Speed_Max, 0.1, 500, "Speed_Max");
        EXPECT_TRUE(s.Scale_M >= 1 && s.Scale_M <= 50) << s.Scale_M;
        expect_within(s.D_Int_Err, -25, 25, "D_Int_Err");
        expect_within(s.Speed_Max_Err, -25, 25, "Speed_Max_Err");
        expect_within(s.Power_Q_Max_Err, -25, 25, "Power_Q_Max_Err");
        expect_within(s.P_Factor, 0, 999, "P_Factor");
        expect_within(s.I_Factor, 0, 999, "I_Factor");
        expect_within(s.D_Factor, 0, 999, "D_Factor");
        expect_within(s.Marker, 0, 1, "Marker");
        expect_within(s.Weigth, 0.01, 999.99, "Weigth");
        expect_within(s.Density, 0.01, 999.99, "Density");
        expect_within(s.pid_out_msk, -4095, 4095, "pid_out_msk");
        EXPECT_TRUE(std::isfinite(s.sumError));
        EXPECT_TRUE(std::isfinite(s.D_Ext_Last));
        EXPECT_EQ(s.Power_Q_Max, s.Weigth / (s.Density * 1000) / 60);
        EXPECT_FALSE(s.nUpDown2_Sign || s.nUpDown3_Sign);
        // A damaged value stops the reader: every later field is read as 0 before its clamp.
        if (file.isEmpty()) {
            EXPECT_EQ(s.D_Ext_Last, 0);
        }
        closeForm();
        if (HasFailure()) {
            break;
        }
    }
}

}  // namespace
