// The window's side of the redraw pass: the texts, colours and positions that the pass
// returns reach the controls, and the controls sized to their text follow a new text.

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "ui/named_colours.h"
#include "window_test_support.h"

namespace {

// All curves shown, controller off: a quick computation.
const QByteArray Stored = "15\n3.6\n2\n80\n1\n0\n0\n0\n20\n100\n10\n0.5\n100\n1.25\n0\n0\n3.6\n";

// The colour is looked up under the widget's own foreground role, so the same helper serves labels
// and check boxes.
QColor text_colour(const QWidget* w) { return w->palette().color(w->foregroundRole()); }

// Each test starts after a finished computation and readout in the V-actuated mode, with English
// texts and zoom 1. The load step is called directly, without showing the window, and the two
// ticks use up its request of 3.
class RedrawView : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        writeSettings(Stored);
        f = &makeForm();
        f->MyForm_Load();
        f->timer1->stop();  // the test drives the ticks
        f->timer1_Tick();
        f->timer1_Tick();
        ASSERT_EQ(process_state().Run_Calc, 0u);
    }

    MyForm* f = nullptr;
};

TEST_F(RedrawView, ANewLanguageResizesTheCaptionsFromTheirAnchoredEdge)
{
    QCheckBox* const right_anchored = f->checkBox8;
    // The edges are noted before the language changes: checkBox8 has to grow or shrink to the
    // left, label8 from its bottom-left corner.
    const int right_edge = right_anchored->geometry().right();
    const QPoint status_corner = f->label8->geometry().bottomLeft();
    ASSERT_EQ(f->label8->text(), QStringLiteral("Scale: 1"));
    const int english_width = f->label8->width();

    f->checkBox6->setChecked(true);
    // The box's handler only raises a request; the new texts and sizes arrive with the tick.
    f->timer1_Tick();
    EXPECT_EQ(right_anchored->text(), QString::fromUtf8("输出变化"));
    EXPECT_EQ(f->label8->text(), QString::fromUtf8("刻度: 1"));
    EXPECT_EQ(f->button1->text(), QString::fromUtf8("写入文件"));
    EXPECT_EQ(f->label21->text(), QString::fromUtf8("噪音:"));
    EXPECT_EQ(right_anchored->geometry().right(), right_edge);
    EXPECT_EQ(f->label8->geometry().bottomLeft(), status_corner);
    EXPECT_EQ(f->checkBox6->pos(), QPoint(986, 13));
    for (QWidget* w : std::initializer_list<QWidget*>{right_anchored, f->checkBox2, f->checkBox6, f->label8,
                                                      f->label17, f->label21}) {
        EXPECT_EQ(w->width(), w->sizeHint().width()) << w->objectName().toStdString();
    }

    // Switching back shows that a control also returns to its earlier width and does not merely
    // grow to the widest text.
    f->checkBox6->setChecked(false);
    f->timer1_Tick();
    EXPECT_EQ(f->label8->text(), QStringLiteral("Scale: 1"));
    EXPECT_EQ(f->label8->width(), english_width);
    EXPECT_EQ(right_anchored->geometry().right(), right_edge);
}

TEST_F(RedrawView, FloatingLabelsStandAtTheCursorSizedToTheirText)
{
    ProcessState& ps = process_state();
    // The handler is called directly and takes plot coordinates, so no border is added here as it
    // would be for a real event.
    f->pictureBox2_MouseMove(QPoint(100, 100));
    f->timer1_Tick();
    // The first label stands at the cursor plus the shift and the others follow at 24 pixels each,
    // so the sixth is 120 pixels lower. The order of the array is the order on the screen.
    const QPoint corner(100 + ps.shift_x, 100 + ps.shift_y);
    const QLabel* const floating[] = {f->label5, f->label3, f->label7, f->label15, f->label20, f->label22};
    for (int row = 0; row < 6; ++row) {
        const QLabel* label = floating[row];
        EXPECT_FALSE(label->isHidden()) << row;
        EXPECT_EQ(label->pos(), corner + QPoint(0, 24 * row)) << row;
        EXPECT_EQ(label->size(), label->sizeHint()) << row;
    }
    EXPECT_TRUE(f->label16->text().startsWith(QStringLiteral("N: ")));
    EXPECT_FALSE(f->textBox1->text().isEmpty());
}

TEST_F(RedrawView, TheModeRecoloursTheReadoutOnly)
{
    // These are the colours of the V-actuated mode; after the switch the two pairs must have
    // exchanged them.
    EXPECT_EQ(text_colour(f->label3), named_colour::DarkRed);
    EXPECT_EQ(text_colour(f->label17), named_colour::DarkRed);
    EXPECT_EQ(text_colour(f->label7), named_colour::ForestGreen);
    EXPECT_EQ(text_colour(f->label18), named_colour::ForestGreen);

    f->checkBox7->setChecked(true);  // Q-actuated: a computation, then the readout
    f->timer1_Tick();
    f->timer1_Tick();
    ASSERT_EQ(process_state().Run_Calc, 0u);
    EXPECT_EQ(text_colour(f->label3), named_colour::ForestGreen);
    EXPECT_EQ(text_colour(f->label17), named_colour::ForestGreen);
    EXPECT_EQ(text_colour(f->label7), named_colour::DarkRed);
    EXPECT_EQ(text_colour(f->label18), named_colour::DarkRed);
    // Fixed at creation, whatever the mode.
    EXPECT_EQ(text_colour(f->label5), named_colour::Red);
    EXPECT_EQ(text_colour(f->label20), named_colour::Salmon);
    // In the Q-actuated mode the caption "Q" is in the same green that label3 now has.
    EXPECT_EQ(f->checkBox3->text(), QStringLiteral("Q"));
    EXPECT_EQ(f->checkBox4->text(), QStringLiteral("V"));
    EXPECT_EQ(text_colour(f->checkBox3), named_colour::ForestGreen);
}

}  // namespace
