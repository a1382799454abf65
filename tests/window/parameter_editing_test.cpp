// The change handlers: values stored, the gap of the diameters with its echo, the
// full-scale output, the mode box's text and resets, and which request each raises.

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <cmath>
#include <limits>

#include "ui/format/number_format.h"
#include "ui/window/decimal_spin_box.h"
#include "window_test_support.h"

using dc::window::DecimalSpinBox;
using dc::window::MyForm;
using dc::window::process_state;

using dc::format::DecimalValue;
using dc::format::format_number;

using dc::model::Lang_Changed;
using dc::model::Lang_Cn;
using dc::model::Mode_Q;
using dc::model::Pid_On;
using dc::model::ProcessState;
using dc::model::Show_Ctrl;
using dc::model::Show_Err;
using dc::model::Show_Out;
using dc::model::Show_Set;

namespace {

// D_Ext 3.6, D_Int 2, output 100 kg/h, density 1.25: state and boxes agree.
const QByteArray Stored_For_Editing =
    "0\n3.6\n2\n80\n2\n1.5\n-2.5\n3\n20\n100\n10\n0.5\n100\n1.25\n-4095\n0.125\n3.59\n";

// Creating the form loads the stored values and runs the boxes' handlers, so the fixture clears
// the requests they leave. The load step itself does not run here, which keeps the check boxes
// unchecked and the timer stopped until a test shows the window.
class ParameterEditing : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        writeSettings(Stored_For_Editing);
        f = &makeForm();
        clearRequests();
    }

    // Handlers ask for work through these three fields: a computation, a redraw or a readout.
    // Clearing them just before a change makes the expectations after it apply to that change
    // alone.
    void clearRequests()
    {
        ProcessState& ps = process_state();
        ps.Run_Calc = 0;
        ps.Redraw_Sign = false;
        ps.i_mouse = 0;
    }

    // Both flags have to be down once a correction is finished, whether or not writing the
    // corrected value changed the box.
    void expectFlagsClear() const
    {
        EXPECT_FALSE(process_state().nUpDown2_Sign);
        EXPECT_FALSE(process_state().nUpDown3_Sign);
    }

    // Types `text` into the box and presses Enter, as the operator does.
    void type(DecimalSpinBox* box, const char* text)
    {
        // The first show runs the load step, which leaves Run_Calc at 3. Tests that type therefore
        // check values and flags, not requests.
        f->show();
        box->setFocus();
        // With the old text selected, the first key replaces it; otherwise "5.00" would be
        // inserted into the existing "1.00".
        editor_of(box)->selectAll();
        QTest::keyClicks(editor_of(box), QString::fromLatin1(text));
        QTest::keyClick(box, Qt::Key_Return);
    }

    MyForm* f = nullptr;
};

TEST_F(ParameterEditing, PlainBoxesStoreTheirValueAndRequestAComputation)
{
    struct Case {
        // A pointer to a member that is itself a pointer, hence the double step `(f->*c.box)->` in
        // the loop. It lets one table pair each box with the field its handler writes.
        DecimalSpinBox* MyForm::*box;
        double ProcessState::*field;
        const char* text;
        double value;
    };
    // Every text differs from the stored value, such as 123.4 against 80, because setting an equal
    // value runs no handler. The last row is limited too: 1000 becomes the box's maximum of 999.
    const Case cases[] = {
        {&MyForm::numericUpDown1, &ProcessState::Speed_Max, "123.4", 123.4},
        {&MyForm::numericUpDown4, &ProcessState::D_Int_Err, "-7.5", -7.5},
        {&MyForm::numericUpDown7, &ProcessState::Speed_Max_Err, "25", 25},
        {&MyForm::numericUpDown6, &ProcessState::Power_Q_Max_Err, "-30", -25},  // limited by the box
        {&MyForm::numericUpDown8, &ProcessState::P_Factor, "4999", 4999},
        {&MyForm::numericUpDown9, &ProcessState::I_Factor, "17", 17},
        {&MyForm::numericUpDown10, &ProcessState::D_Factor, "1000", 999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        clearRequests();
        (f->*c.box)->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(process_state().*c.field, c.value);
        EXPECT_EQ(process_state().Run_Calc, 3u);
        EXPECT_FALSE(process_state().Redraw_Sign);
    }
}

TEST_F(ParameterEditing, InnerDiameterSteppedAgainstTheOuterOne)
{
    ProcessState& ps = process_state();
    f->numericUpDown2->setText("3.58");
    clearRequests();
    f->numericUpDown2->stepBy(1);  // 3.6 - 3.59 passes in double arithmetic
    EXPECT_EQ(ps.D_Int, 3.59);
    EXPECT_EQ(ps.Run_Calc, 3u);

    clearRequests();
    f->numericUpDown2->stepBy(1);  // 3.60 is corrected
    // A step to 3.60 leaves no gap to the outer 3.6, so the inner value becomes the outer one less
    // 0.01. Writing that back changes the box a second time, and this echo must not replace the
    // computed double with the box's 3.59.
    EXPECT_EQ(ps.D_Int, 3.6 - 0.01);
    EXPECT_NE(ps.D_Int, 3.59);  // the computed double, not the box's rounded value
    EXPECT_EQ(f->numericUpDown2->text(), "3.59");
    EXPECT_EQ(f->numericUpDown2->value(), DecimalValue::from_ascii("3.59"));
    EXPECT_EQ(ps.Run_Calc, 3u);
    EXPECT_EQ(ps.D_Ext, 3.6);
    expectFlagsClear();

    // The next change of the box is handled normally again.
    f->numericUpDown2->stepBy(-1);
    EXPECT_EQ(ps.D_Int, 3.58);
}

TEST_F(ParameterEditing, OuterDiameterSteppedOntoAFailingPairStaysWithoutAnEcho)
{
    ProcessState& ps = process_state();
    f->numericUpDown3->setText("2.02");
    clearRequests();
    // The corrected value is shown as 2.01, which the box already holds, so writing it back causes
    // no second change. The flags must come down without relying on an echo.
    f->numericUpDown3->stepBy(-1);  // 2.01 - 2.0 is below 0.01 in double arithmetic
    EXPECT_EQ(ps.D_Ext, 2.0 + 0.01);
    EXPECT_EQ(f->numericUpDown3->text(), "2.01");
    EXPECT_EQ(ps.Run_Calc, 3u);
    expectFlagsClear();

    f->numericUpDown3->stepBy(1);
    EXPECT_EQ(ps.D_Ext, 2.02);
    EXPECT_EQ(ps.D_Int, 2);
}

TEST_F(ParameterEditing, SmallestDiametersKeepTheirGap)
{
    ProcessState& ps = process_state();
    // The inner diameter goes first: with it still at 2, an outer value of 0.10 would be corrected
    // to 2.01.
    f->numericUpDown2->setText("0.09");
    f->numericUpDown3->setText("0.10");  // 0.1 - 0.09 passes
    ASSERT_EQ(ps.D_Ext, 0.1);
    ASSERT_EQ(ps.D_Int, 0.09);
    // The step gives 0.10 against an outer 0.10, a gap of zero, so the inner one falls back to
    // 0.09 and the outer one stays.
    f->numericUpDown2->stepBy(1);
    EXPECT_EQ(ps.D_Int, 0.1 - 0.01);
    EXPECT_EQ(f->numericUpDown2->text(), "0.09");
    EXPECT_EQ(ps.D_Ext, 0.1);
    expectFlagsClear();
}

TEST_F(ParameterEditing, TypedDiameterBeyondTheOtherOneIsCorrected)
{
    ProcessState& ps = process_state();
    // The box being edited is the one that gives way: 5.00 typed against an outer 3.6 ends at
    // 3.59, and below, 1.00 typed against an inner 2.00 ends at 2.01.
    f->numericUpDown2->setText("1.00");
    type(f->numericUpDown2, "5.00");
    EXPECT_EQ(ps.D_Int, 3.6 - 0.01);
    EXPECT_EQ(f->numericUpDown2->text(), "3.59");
    expectFlagsClear();

    f->numericUpDown2->setText("2.00");
    type(f->numericUpDown3, "1.00");
    EXPECT_EQ(ps.D_Ext, 2.0 + 0.01);
    EXPECT_EQ(f->numericUpDown3->text(), "2.01");
    expectFlagsClear();
}

TEST_F(ParameterEditing, FullScaleOutputFollowsOutputAndDensity)
{
    ProcessState& ps = process_state();
    f->numericUpDown11->setText("100");
    // 1.25 is the stored density, so it is moved away first; otherwise setting 1.25 would be no
    // change and the handler under test would not run.
    f->numericUpDown12->setText("1.20");
    clearRequests();
    f->numericUpDown12->setText("1.25");
    EXPECT_EQ(f->textBox3->text(), "0.08000");
    // The text and the state use different units: 100 / 1250 = 0.08 is shown per hour, while the
    // state holds that divided by 60, about 0.00133 per minute.
    EXPECT_EQ(ps.Power_Q_Max, 100 / (1.25 * 1000) / 60);
    EXPECT_EQ(ps.Run_Calc, 3u);

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Zero is accepted without a special case: 100 / 0 gives infinity, and once the output is 0
    // too, 0 / 0 gives NaN. Both reach the text box through the ordinary format.
    f->numericUpDown12->setText("0");
    EXPECT_TRUE(std::isinf(ps.Power_Q_Max));
    EXPECT_EQ(f->textBox3->text(), format_number(QStringLiteral("{0:F5}"), inf));
    f->numericUpDown11->setText("0");
    EXPECT_TRUE(std::isnan(ps.Power_Q_Max));
    EXPECT_EQ(f->textBox3->text(), format_number(QStringLiteral("{0:F5}"), nan));
    EXPECT_NE(f->textBox3->text(), format_number(QStringLiteral("{0:F5}"), inf));
}

TEST_F(ParameterEditing, ModeBoxNamesTheModeAndClearsTheControllerState)
{
    ProcessState& ps = process_state();
    // Checked comes first because the box starts unchecked, so each pass is a real change. The
    // controller state is filled again each time to show that both directions clear it.
    for (const bool checked : {true, false}) {
        SCOPED_TRACE(checked);
        ps.sumError = 0.5;
        ps.pid_out_msk = -12;
        clearRequests();
        f->checkBox7->setChecked(checked);
        EXPECT_EQ(f->checkBox7->text(), checked ? "Q" : "V");
        EXPECT_EQ((ps.Select_Graph & Mode_Q) != 0, checked);
        EXPECT_EQ(ps.sumError, 0);
        EXPECT_EQ(ps.pid_out_msk, 0);
        EXPECT_EQ(ps.Run_Calc, 3u);
    }
}

TEST_F(ParameterEditing, CheckBoxesRaiseTheirOwnRequestOnly)
{
    struct Case {
        QCheckBox* MyForm::*box;
        uint32_t bit;
        bool redraw;
        int32_t readout;
    };
    // Curve boxes ask for a redraw, the language box only for a readout and the controller box for
    // nothing; none of them asks for a computation.
    const Case cases[] = {
        {&MyForm::checkBox2, Show_Err, true, 0},
        {&MyForm::checkBox3, Show_Ctrl, true, 0},
        {&MyForm::checkBox4, Show_Set, true, 0},
        {&MyForm::checkBox8, Show_Out, true, 0},
        {&MyForm::checkBox6, Lang_Cn, false, Lang_Changed},
        {&MyForm::checkBox1, Pid_On, false, 0},  // takes effect at the next requested computation
    };
    ProcessState& ps = process_state();
    for (const Case& c : cases) {
        for (const bool checked : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.bit << (checked ? " on" : " off"));
            clearRequests();
            // The bit starts opposite to the state being set, and 512 belongs to none of these
            // boxes, so the result shows that the handler changes its own bit and keeps the rest.
            ps.Select_Graph = 512 | (checked ? 0 : c.bit);
            const double sum_error = ps.sumError;
            (f->*c.box)->setChecked(checked);
            EXPECT_EQ(ps.Select_Graph, 512 | (checked ? c.bit : 0));
            EXPECT_EQ(ps.Redraw_Sign, c.redraw);
            EXPECT_EQ(ps.i_mouse, c.readout);
            EXPECT_EQ(ps.Run_Calc, 0u);
            EXPECT_EQ(ps.sumError, sum_error);
        }
    }
}

TEST_F(ParameterEditing, SameStateRunsNoHandler)
{
    clearRequests();
    f->checkBox2->setChecked(false);
    // The text differs from what the box shows, but its value equals the stored 80, and it is the
    // value that decides whether the handler runs.
    f->numericUpDown1->setText("80.000000000000000");
    EXPECT_FALSE(process_state().Redraw_Sign);
    EXPECT_EQ(process_state().Run_Calc, 0u);
}

}  // namespace
