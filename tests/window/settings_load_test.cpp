// The settings load as the window runs it: file contents against the state, the
// snapshots and the texts of the boxes, with the boxes' handlers running nested.

#include <QLineEdit>

#include <cmath>
#include <limits>
#include <optional>

#include "ui/format/number_format.h"
#include "ui/window/decimal_spin_box.h"
#include "window_test_support.h"

using dc::window::DecimalSpinBox;
using dc::window::MyForm;
using dc::window::process_state;

using dc::format::format_number;

using dc::model::ProcessState;

namespace {

// The order is that of the lines in "sys.ini", so an index here is the line number less one. The
// two integers are cast because a braced list of doubles does not accept them implicitly.
std::vector<double> persisted(const ProcessState& s)
{
    return {double(s.Select_Graph),
            s.D_Ext,
            s.D_Int,
            s.Speed_Max,
            double(s.Scale_M),
            s.D_Int_Err,
            s.Speed_Max_Err,
            s.Power_Q_Max_Err,
            s.P_Factor,
            s.I_Factor,
            s.D_Factor,
            s.Marker,
            s.Weigth,
            s.Density,
            s.pid_out_msk,
            s.sumError,
            s.D_Ext_Last};
}

// Uses the same order as `persisted`, so one expected vector can serve both. Where a snapshot
// differs from its field, the exit step sees a change and rewrites the file.
std::vector<double> snapshots(const ProcessState& s)
{
    return {double(s.Select_Graph_tmp),
            s.D_Ext_Tmp,
            s.D_Int_Tmp,
            s.Speed_Max_Tmp,
            double(s.Scale_M_Tmp),
            s.D_Int_Err_Tmp,
            s.Speed_Max_Err_Tmp,
            s.Power_Q_Max_Err_Tmp,
            s.P_Factor_Tmp,
            s.I_Factor_Tmp,
            s.D_Factor_Tmp,
            s.Marker_Tmp,
            s.Weigth_Tmp,
            s.Density_Tmp,
            s.pid_out_msk_Tmp,
            s.sumError_Tmp,
            s.D_Ext_Last_Tmp};
}

// The eleven boxes in the order the load writes them.
std::vector<QString> box_texts(const MyForm& f)
{
    std::vector<QString> texts;
    // The order does not follow the numbers in the names; the expected texts depend on it, with
    // the output at index 9 and the density at 10.
    for (DecimalSpinBox* box : {f.numericUpDown3, f.numericUpDown2, f.numericUpDown1, f.numericUpDown4,
                                f.numericUpDown7, f.numericUpDown6, f.numericUpDown8, f.numericUpDown9,
                                f.numericUpDown10, f.numericUpDown11, f.numericUpDown12}) {
        texts.push_back(box->text());
    }
    return texts;
}

using Values = std::vector<double>;
using Texts = std::vector<QString>;

// The three constants describe one file: the texts as stored, the numbers read from them, and the
// box texts with each box's own decimals, so that 3.6 shows as "3.60". A change to one needs the
// same change in the others.
const std::vector<std::string> Stored_For_Load{"1",    "3.6",  "2",     "80",    "2",   "1.5",
                                               "-2.5", "3",    "20",    "100",   "10",  "0.5",
                                               "100",  "1.25", "-4095", "0.125", "3.59"};
const Values StoredValues{1, 3.6, 2, 80, 2, 1.5, -2.5, 3, 20, 100, 10, 0.5, 100, 1.25, -4095, 0.125, 3.59};
const Texts StoredBoxes{"3.60", "2.00", "80.0", "1.5", "-2.5", "3.0", "20", "100", "10", "100.00", "1.25"};
// These texts remain when there is no file, because that path writes no box; they need not agree
// with the defaults in the state.
const Texts BoxesAtCreation{"1.00", "0.50", "80.0", "0.0", "0.0", "0.0", "0", "0", "0", "999.00", "100.00"};
// Missing values read as 0 and are then raised to their lower limits: 0.1 for D_Ext and Speed_Max,
// 1 for the zoom, 0.01 for Weigth and Density.
const Values ClampedZeros{0, 0.1, 0, 0.1, 1, 0, 0, 0, 0, 0, 0, 0, 0.01, 0.01, 0, 0, 0};

QByteArray stored_with(std::initializer_list<std::pair<int, const char*>> replaced)
{
    std::vector<std::string> values = Stored_For_Load;
    for (const auto& [line, text] : replaced) {
        values.at(static_cast<size_t>(line - 1)) = text;
    }
    return settings_text(values);
}

// Works on its own copy, so the shared constants stay as they are for the other cases.
template <typename T>
std::vector<T> with(std::vector<T> v, std::initializer_list<std::pair<int, T>> replaced)
{
    for (const auto& [index, value] : replaced) {
        v.at(static_cast<size_t>(index)) = value;
    }
    return v;
}

// Values and snapshot are kept apart because a box's handler can run during the load and change a
// field after its snapshot was taken. For a stored D_Ext of 150 the snapshot keeps 150 while the
// field ends at 99.99.
struct LoadCase {
    const char* name;
    std::optional<QByteArray> file;  // none: no "sys.ini" at all
    Values values;                   // the 17 fields after the load, in file order
    std::optional<Values> snapshot;  // none: the same as `values`
    Texts boxes;
    QString full_scale_output;  // textBox3
};

std::vector<LoadCase> load_cases()
{
    // The first start has output 0 and density 0, so the full-scale output is 0 / 0. Its text is
    // taken from the formatter, not spelled out here.
    const QString nan_word =
        format_number(QStringLiteral("{0:F5}"), std::numeric_limits<double>::quiet_NaN());
    return {
        {"first start",
         std::nullopt,
         {0, 3.6, 2, 1, 1, 0, 0, 0, 20, 100, 10, 0.5, 0, 0, 0, 0, 3.6},
         Values(17, 0.0),
         BoxesAtCreation,
         nan_word},
        {"empty file",
         QByteArray(),
         ClampedZeros,
         std::nullopt,
         {"0.10", "0.00", "0.1", "0.0", "0.0", "0.0", "0", "0", "0", "0.01", "0.01"},
         "0.00100"},
        {"stored values", settings_text(Stored_For_Load), StoredValues, std::nullopt, StoredBoxes, "0.08000"},
        {"damaged 13th value",
         stored_with({{13, "x100"}}),
         {1, 3.6, 2, 80, 2, 1.5, -2.5, 3, 20, 100, 10, 0.5, 0.01, 0.01, 0, 0, 0},
         std::nullopt,
         with(StoredBoxes, {{9, QString("0.01")}, {10, QString("0.01")}}),
         "0.00100"},
        {"decimal comma in line 2",
         settings_with({{2, "3,6"}}),
         {0, 3, 0, 0.1, 1, 0, 0, 0, 0, 0, 0, 0, 0.01, 0.01, 0, 0, 0},
         std::nullopt,
         {"3.00", "0.00", "0.1", "0.0", "0.0", "0.0", "0", "0", "0", "0.01", "0.01"},
         "0.00100"},
        {"all values on one line",
         QByteArray("1 3.6 2 80 2 1.5 -2.5 3 20 100 10 0.5 100 1.25 -4095 0.125 3.59 7 8"), StoredValues,
         std::nullopt, StoredBoxes, "0.08000"},
        // Beyond the box: the box shows its maximum and its handler stores it.
        {"D_Ext 150", stored_with({{2, "150"}}), with(StoredValues, {{1, 99.99}}),
         with(StoredValues, {{1, 150.0}}), with(StoredBoxes, {{0, QString("99.99")}}), "0.08000"},
        // The box already holds its maximum: no handler runs, the state keeps 500.
        {"Density 500", stored_with({{14, "500"}}), with(StoredValues, {{13, 500.0}}), std::nullopt,
         with(StoredBoxes, {{10, QString("100.00")}}), "0.00020"},
        // "1.00" leaves the box at its value at creation; the clamp of D_Int keeps 0.1 below.
        {"D_Ext 1 and D_Int 1", stored_with({{2, "1"}, {3, "1"}}), with(StoredValues, {{1, 1.0}, {2, 0.9}}),
         std::nullopt, with(StoredBoxes, {{0, QString("1.00")}, {1, QString("0.90")}}), "0.08000"},
        // The D_Ext box is written before D_Int is clamped and raises D_Ext against the 5 read.
        {"D_Ext 3.6 and D_Int 5", stored_with({{3, "5"}}), with(StoredValues, {{1, 5.01}, {2, 5.0}}),
         with(StoredValues, {{2, 5.0}}), with(StoredBoxes, {{0, QString("5.01")}, {1, QString("5.00")}}),
         "0.08000"},
        {"negative output, large controller output, zoom 0, negative marker",
         stored_with({{13, "-50"}, {15, "5000"}, {5, "0"}, {12, "-0.2"}}),
         with(StoredValues, {{12, 50.0}, {14, 0.0}, {4, 1.0}, {11, 0.0}}), std::nullopt,
         with(StoredBoxes, {{9, QString("50.00")}}), "0.04000"},
        {"full negative controller output, zoom 51, marker 1.5",
         stored_with({{15, "-4095"}, {5, "51"}, {12, "1.5"}}), with(StoredValues, {{4, 50.0}, {11, 1.0}}),
         std::nullopt, StoredBoxes, "0.08000"},
        {"unknown bit 512", stored_with({{1, "513"}}), with(StoredValues, {{0, 513.0}}), std::nullopt,
         StoredBoxes, "0.08000"},
    };
}

class SettingsLoad : public WindowTest {};

TEST_F(SettingsLoad, FileContentsGiveStateSnapshotsAndBoxTexts)
{
    for (const LoadCase& c : load_cases()) {
        SCOPED_TRACE(c.name);
        // The previous case leaves a file behind, which would turn the case without a file into an
        // ordinary load.
        QFile::remove(settingsPath());
        if (c.file) {
            writeSettings(*c.file);
        }
        // The state is shared by the whole process and outlives the window, so it is reset before
        // the constructor loads into it.
        reset_process_state();
        MyForm& f = makeForm();
        const ProcessState& ps = process_state();
        EXPECT_EQ(persisted(ps), c.values);
        EXPECT_EQ(snapshots(ps), c.snapshot.value_or(c.values));
        EXPECT_EQ(box_texts(f), c.boxes);
        EXPECT_EQ(f.textBox3->text(), c.full_scale_output);
        // Both paths end with the output per minute, whatever the handlers computed.
        const double per_hour = ps.Weigth / (ps.Density * 1000);
        // NaN is unequal even to itself, so the first start needs its own check. Elsewhere the
        // division by 60 is a separate step, as the comparison is exact and another order of
        // operations could round differently.
        if (std::isnan(per_hour)) {
            EXPECT_TRUE(std::isnan(ps.Power_Q_Max));
        } else {
            EXPECT_EQ(ps.Power_Q_Max, per_hour / 60);
        }
        // Closing runs the exit step on the shared state, so it has to happen before the next case
        // resets that state.
        closeForm();
    }
}

TEST_F(SettingsLoad, FirstStartCreatesTheFileOfTheDefaults)
{
    makeForm();
    const QByteArray expected = "0\n3.6\n2\n1\n1\n0\n0\n0\n20\n100\n10\n0.5\n0\n0\n0\n0\n3.6\n";
    EXPECT_EQ(settingsFile(), expected);
    // 27 characters and 17 line ends of one byte each; the file is complete while the window is
    // still open.
    EXPECT_EQ(settingsFile().size(), 44);
}

TEST_F(SettingsLoad, NoHandlerRunsWhileTheControlsAreCreated)
{
    // Without a file no box is written: any request left would come from the creation.
    makeForm();
    // A box handler would have left 3 here. Redraw_Sign is up although no handler has run.
    EXPECT_EQ(process_state().Run_Calc, 0u);
    EXPECT_TRUE(process_state().Redraw_Sign);
    EXPECT_EQ(process_state().i_mouse, 0);
}

}  // namespace
