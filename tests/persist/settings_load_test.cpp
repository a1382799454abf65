// The settings load: create path, reader with its failure state, clamps, snapshots, box
// writes in order and the full-scale output.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <string>
#include <vector>

#include "persist/settings_file.h"
#include "persist_test_support.h"

using dc::persist::load_settings;
using dc::persist::save_settings_on_exit;
using dc::persist::SettingsLoadHooks;

using dc::model::Field;
using dc::model::field_info;
using dc::model::FieldInfo;
using dc::model::ProcessState;

namespace {

// Every value within its clamp, Select_Graph with the unnamed bit 512.
const char* const Base_Lines[17] = {"577", "3.6", "2",   "80",  "2",    "1.5",   "-2.5",  "3",   "20",
                                    "100", "10",  "0.5", "100", "1.25", "-4095", "0.125", "3.59"};
const std::vector<double> Base_Values{577, 3.6, 2,   80,  2,    1.5,   -2.5,  3,   20,
                                      100, 10,  0.5, 100, 1.25, -4095, 0.125, 3.59};

// The base file with line `number` (1-based) replaced.
QByteArray base_with(std::initializer_list<std::pair<int, const char*>> replaced)
{
    std::vector<const char*> values(std::begin(Base_Lines), std::end(Base_Lines));
    for (const auto& [number, text] : replaced) {
        values[static_cast<std::size_t>(number - 1)] = text;
    }
    QByteArray text;
    for (const char* value : values) {
        text.append(value).append('\n');
    }
    return text;
}

// The base values up to field k - 1, then what a 0 becomes through the clamps.
std::vector<double> base_until_failure_at(int k)
{
    std::vector<double> values = clamped_zeros();
    for (int i = 0; i < k - 1; ++i) {
        values[static_cast<std::size_t>(i)] = Base_Values[static_cast<std::size_t>(i)];
    }
    return values;
}

std::vector<double> base_except(int number, double value)
{
    std::vector<double> values = Base_Values;
    values[static_cast<std::size_t>(number - 1)] = value;
    return values;
}

class SettingsLoad : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath("sys.ini");
    std::unique_ptr<ProcessState> state = fresh_state();

    void load(const QByteArray& content, const SettingsLoadHooks& hooks = {})
    {
        write_bytes(path, content);
        load_settings(*state, path, hooks);
    }
};

TEST_F(SettingsLoad, FirstStartAssignsDefaultsAndCreatesTheDefaultFile)
{
    std::vector<double> shown;
    int fields_handed_over = 0;
    const SettingsLoadHooks hooks{[&](Field, double) { ++fields_handed_over; },
                                  [&](double v) { shown.push_back(v); }};
    load_settings(*state, path, hooks);

    const QByteArray expected_file = "0\n3.6\n2\n1\n1\n0\n0\n0\n20\n100\n10\n0.5\n0\n0\n0\n0\n3.6\n";
    const QByteArray written = read_bytes(path);
    // 17 lines, each ended by its LF alone (no CR, no blank): 44 bytes.
    EXPECT_EQ(written.size(), 44);
    EXPECT_EQ(written.count('\n'), 17);
    EXPECT_FALSE(written.contains('\r'));
    EXPECT_EQ(written, expected_file);
    const std::vector<double> defaults{0, 3.6, 2, 1, 1, 0, 0, 0, 20, 100, 10, 0.5, 0, 0, 0, 0, 3.6};
    EXPECT_EQ(persisted_values(*state), defaults);
    EXPECT_EQ(persisted_snapshots(*state), std::vector<double>(17, 0.0));  // no snapshots on this path
    EXPECT_EQ(fields_handed_over, 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(std::isnan(shown[0]));  // 0 / 0
    EXPECT_TRUE(std::isnan(state->Power_Q_Max));
}

TEST_F(SettingsLoad, FolderThatCannotHoldTheFileStillGetsDefaults)
{
    const QString unreachable = dir.filePath("missing/sys.ini");
    load_settings(*state, unreachable, {});
    EXPECT_EQ(state->D_Ext, 3.6);
    EXPECT_EQ(state->I_Factor, 100);
    EXPECT_FALSE(QFile::exists(unreachable));
    EXPECT_FALSE(QDir(dir.filePath("missing")).exists());
}

struct ReadCase {
    const char* name;
    QByteArray content;
    std::vector<double> expected;  // the 17 fields after the load, file order
};

TEST_F(SettingsLoad, ReaderFailureStateAndClamps)
{
    const ReadCase cases[] = {
        {"base file", base_with({}), Base_Values},
        {"empty file", "", clamped_zeros()},
        {"only white space", " \n\t\r\n ", clamped_zeros()},
        {"13th value not a number", base_with({{13, "abc"}}), base_until_failure_at(13)},
        {"file ends after 12 values", QByteArray("577\n3.6\n2\n80\n2\n1.5\n-2.5\n3\n20\n100\n10\n0.5\n"),
         base_until_failure_at(13)},
        {"decimal comma in line 2", base_with({{2, "3,6"}}),
         [] {
             auto v = clamped_zeros();
             v[0] = 577;
             v[1] = 3;
             return v;
         }()},
        {"all on one line, more values after the 17th",
         "577 3.6 2 80 2 1.5 -2.5 3 20 100 10 0.5 100 1.25 -4095 0.125 3.59 42 junk\n", Base_Values},
        {"CR LF, tabs and padding", base_with({}).replace("\n", "\r\n").replace("3.6", "\t 3.6  "),
         Base_Values},
        {"no line end after the last value", base_with({}).chopped(1), Base_Values},
        {"plus signs", base_with({{1, "+577"}, {2, "+3.6"}, {5, "+2"}}), Base_Values},
        {"exponent and bare fractions", base_with({{2, "0.36e1"}, {12, ".5"}, {13, "100."}, {14, "125E-2"}}),
         Base_Values},
        // Words for not-a-number and infinity are not numbers.
        {"nan", base_with({{4, "nan"}}), base_until_failure_at(4)},
        {"NaN", base_with({{4, "NaN"}}), base_until_failure_at(4)},
        {"inf", base_with({{16, "inf"}}), base_until_failure_at(16)},
        {"-Infinity", base_with({{17, "-Infinity"}}), base_until_failure_at(17)},
        {"+nan", base_with({{9, "+nan"}}), base_until_failure_at(9)},
        // Unsigned fields: no minus sign, at most 32 bits.
        {"minus before Select_Graph", base_with({{1, "-1"}}), clamped_zeros()},
        {"minus zero before Scale_M", base_with({{5, "-0"}}), base_until_failure_at(5)},
        {"Select_Graph beyond 32 bits", base_with({{1, "4294967296"}}), clamped_zeros()},
        {"Select_Graph of 32 bits", base_with({{1, "4294967295"}}), base_except(1, 4294967295.0)},
        {"Scale_M far beyond 32 bits", base_with({{5, "99999999999999999999999"}}), base_until_failure_at(5)},
        // Doubles: too large fails; too small is a number and reads as 0.
        {"double too large", base_with({{2, "1e309"}}), base_until_failure_at(2)},
        {"negative double too large", base_with({{16, "-2e400"}}), base_until_failure_at(16)},
        {"double too small", base_with({{16, "1e-400"}}), base_except(16, 0)},
        // A value ends at the first character that cannot continue it.
        // An exponent without digits leaves the value unreadable, as formatted input does.
        {"exponent without digits", base_with({{2, "3.6e"}}), base_until_failure_at(2)},
        {"exponent sign without digits", base_with({{16, "1e+"}}), base_until_failure_at(16)},
        {"negative exponent sign without digits", base_with({{7, "-2.5E-"}}), base_until_failure_at(7)},
        {"second exponent", base_with({{17, "1e5e3"}}), base_except(17, 1e5)},
        {"second point", base_with({{16, "1.2.3"}}),
         [] {
             auto v = base_except(16, 1.2);
             v[16] = 0.3;
             return v;
         }()},
        // Scale_M takes the 3, D_Int_Err the ".5", and every later field the line before its
        // own; Marker takes the 10 of D_Factor and is clamped to 1.
        {"unsigned followed by a fraction",
         base_with({{5, "3.5"}}),
         {577, 3.6, 2, 80, 3, 0.5, 1.5, -2.5, 3, 20, 100, 1, 0.5, 100, 1.25, -4095, 0.125}},
        {"lone sign", base_with({{7, "-"}}), base_until_failure_at(7)},
        {"two signs", base_with({{7, "+-2.5"}}), base_until_failure_at(7)},
        {"NUL byte", QByteArray("577\n3.6\n\0\n", 10), base_until_failure_at(3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state = fresh_state();
        load(c.content);
        EXPECT_EQ(persisted_values(*state), c.expected);
        EXPECT_EQ(persisted_snapshots(*state), c.expected);  // no box handler ran here
    }
}

TEST_F(SettingsLoad, ClampsOfTheReadPath)
{
    struct Clamp {
        int line;
        const char* text;
        double expected;
    };
    const Clamp cases[] = {
        {2, "250", 200},       {2, "150", 150},      {3, "-1", 0},           {3, "5", 3.6 - 0.1},
        {3, "3.6", 3.6 - 0.1}, {4, "0", 0.1},        {4, "600", 500},        {5, "0", 1},
        {5, "51", 50},         {5, "50", 50},        {6, "-30", -25},        {6, "30", 25},
        {7, "-25.5", -25},     {8, "26", 25},        {9, "-1", 0},           {9, "1000", 999},
        {10, "4999", 999},     {11, "-0.5", 0},      {12, "-0.2", 0},        {12, "1.5", 1},
        {12, "0", 0},          {13, "-50", 50},      {13, "0", 0.01},        {13, "1000", 999.99},
        {14, "500", 500},      {14, "-0.001", 0.01}, {15, "5000", 0},        {15, "-4095", -4095},
        {15, "4095", 4095},    {15, "-4095.5", 0},   {16, "-1e300", -1e300}, {17, "250", 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("line ") + std::to_string(c.line) + " = " + c.text);
        state = fresh_state();
        load(base_with({{c.line, c.text}}));
        EXPECT_EQ(persisted_values(*state), base_except(c.line, c.expected));
        EXPECT_EQ(persisted_snapshots(*state), base_except(c.line, c.expected));
    }

    // D_Int is kept 0.1 below D_Ext, as D_Ext was clamped.
    state = fresh_state();
    load(base_with({{2, "0.05"}}));
    EXPECT_EQ(state->D_Ext, 0.1);
    EXPECT_EQ(state->D_Int, 0.1 - 0.1);
    state = fresh_state();
    load(base_with({{2, "1"}, {3, "1"}}));
    EXPECT_EQ(state->D_Ext, 1);
    EXPECT_EQ(state->D_Int, 1 - 0.1);
}

struct HandOver {
    std::string what;  // the field, or "textBox3"
    double value;
};

bool operator==(const HandOver& a, const HandOver& b) { return a.what == b.what && a.value == b.value; }

void PrintTo(const HandOver& h, std::ostream* os) { *os << h.what << "(" << h.value << ")"; }

TEST_F(SettingsLoad, FieldsAreHandedOverInOrderAfterEachSnapshot)
{
    std::vector<HandOver> hand_overs;
    bool snapshots_taken_before = true;
    double weigth_at_first = 0;
    const SettingsLoadHooks hooks{[&](Field field, double value) {
                                      if (hand_overs.empty()) {
                                          weigth_at_first = state->Weigth;
                                      }
                                      const FieldInfo& info = field_info(field);
                                      hand_overs.push_back({info.name, value});
                                      // The snapshot of the row being handed over has been taken already.
                                      const double snapshot = info.snapshot ? (*state).*info.snapshot
                                                                            : (*state).*info.code_snapshot;
                                      snapshots_taken_before = snapshots_taken_before && snapshot == value;
                                  },
                                  [&](double v) {
                                      hand_overs.push_back({"textBox3", v});
                                  }};
    load(base_with({{13, "-50"}}), hooks);

    const std::vector<HandOver> expected{
        {"Select_Graph", 577},   {"D_Ext", 3.6},         {"D_Int", 2},
        {"Speed_Max", 80},       {"Scale_M", 2},         {"D_Int_Err", 1.5},
        {"Speed_Max_Err", -2.5}, {"Power_Q_Max_Err", 3}, {"P_Factor", 20},
        {"I_Factor", 100},       {"D_Factor", 10},       {"Marker", 0.5},
        {"Weigth", 50},          {"Density", 1.25},      {"pid_out_msk", -4095},
        {"sumError", 0.125},     {"D_Ext_Last", 3.59},   {"textBox3", 50 / (1.25 * 1000)},
    };
    EXPECT_EQ(hand_overs, expected);
    EXPECT_TRUE(snapshots_taken_before);
    EXPECT_EQ(weigth_at_first, -50);  // later rows are clamped only after the earlier ones are handed over
    EXPECT_EQ(state->Power_Q_Max, 50 / (1.25 * 1000) / 60);
}

// Stands in for the window: a box limits its text to its range and its handler stores
// the box's value; the diameter handler keeps the 0.01 gap; the output handlers derive
// Power_Q_Max themselves.
SettingsLoadHooks window_like_hooks(ProcessState& s)
{
    return {[&s](Field field, double value) {
                switch (field) {
                case Field::D_Ext:
                    s.D_Ext = std::min(value, 99.99);
                    if (!(s.D_Ext - s.D_Int >= 0.01)) {
                        s.D_Ext = s.D_Int + 0.01;
                    }
                    break;
                case Field::Weigth:
                    s.Weigth = value;
                    s.Power_Q_Max = 12345;
                    break;
                default:
                    break;
                }
            },
            {}};
}

TEST_F(SettingsLoad, HandlersRunDuringTheLoadChangeFieldsAfterTheirSnapshots)
{
    load(base_with({{2, "150"}}), window_like_hooks(*state));
    EXPECT_EQ(state->D_Ext, 99.99);
    EXPECT_EQ(state->D_Ext_Tmp, 150);
    EXPECT_EQ(state->Power_Q_Max, 100 / (1.25 * 1000) / 60);  // the load's own value wins

    // The difference makes the exit step rewrite the file with the box's value.
    save_settings_on_exit(*state, path);
    EXPECT_EQ(read_bytes(path), base_with({{2, "99.99"}}));
}

TEST_F(SettingsLoad, DiameterHandlerRunsBeforeTheInnerDiameterIsClamped)
{
    // D_Ext 3.6 with D_Int 5 from the file: the D_Ext box's handler raises D_Ext to 5.01
    // against the unclamped D_Int, so the clamp then keeps D_Int at 5.
    load(base_with({{2, "3.6"}, {3, "5"}}), window_like_hooks(*state));
    EXPECT_EQ(state->D_Ext, 5 + 0.01);
    EXPECT_EQ(state->D_Int, 5);
    EXPECT_EQ(state->D_Int_Tmp, 5);
    EXPECT_EQ(state->D_Ext_Tmp, 3.6);
}

TEST_F(SettingsLoad, UnnamedBitsOfSelectGraphSurviveLoadAndSave)
{
    load(base_with({{1, "4294966911"}}));  // every bit but the named ones
    EXPECT_EQ(state->Select_Graph, 4294966911u);
    EXPECT_EQ(state->Select_Graph_tmp, 4294966911u);
    state->D_Ext_Last = 3.7;  // something else changed: the file is rewritten
    save_settings_on_exit(*state, path);
    EXPECT_EQ(read_bytes(path), base_with({{1, "4294966911"}, {17, "3.7"}}));
}

TEST_F(SettingsLoad, PointWhateverTheLocale)
{
    const GermanLocale german;
    load(base_with({{2, "3.25"}, {16, "-1.5e-07"}}));
    EXPECT_EQ(state->D_Ext, 3.25);
    EXPECT_EQ(state->sumError, -1.5e-07);
    state->D_Ext_Last = 0.125;
    save_settings_on_exit(*state, path);
    EXPECT_EQ(read_bytes(path), base_with({{2, "3.25"}, {16, "-1.5e-07"}, {17, "0.125"}}));
}

}  // namespace
