// The timer tick driven by the test: the countdown with the busy bar, the computing
// tick, the redraw decision, the size guard and the size check. A computation that meets
// a pending redraw is not lost: it runs one tick after the redraw has been served. What the
// redraw pass returns reaches the controls, and those sized to their text follow it.

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ui/plot/named_colours.h"
#include "ui/window/decimal_spin_box.h"
#include "ui/window/plot_surface.h"
#include "window_test_support.h"

using dc::window::MyForm;
using dc::window::process_state;

namespace named_colour = dc::plot::named_colour;

using dc::model::Mouse_Moved;
using dc::model::ProcessState;

namespace {

// All curves shown, controller off: a quick computation.
const QByteArray Stored_For_Ticks = "15\n3.6\n2\n80\n1\n0\n0\n0\n20\n100\n10\n0.5\n100\n1.25\n0\n0\n3.6\n";

QColor text_colour(const QWidget* w) { return w->palette().color(w->foregroundRole()); }

class TickScheduler : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        writeSettings(Stored_For_Ticks);
        f = &makeForm();
        f->MyForm_Load();
        f->timer1->stop();  // the test drives the ticks
    }

    bool busyBarLit() const { return !f->label23->isHidden(); }
    // The computation enables the export button; the test disables it to see the next one.
    bool computed() const { return f->button1->isEnabled(); }
    void forgetComputations() { f->button1->setEnabled(false); }

    void settle()
    {
        f->timer1_Tick();
        f->timer1_Tick();
        ASSERT_EQ(process_state().Run_Calc, 0u);
        forgetComputations();
    }

    MyForm* f = nullptr;
};

TEST_F(TickScheduler, FirstComputationRunsAtTheSecondTickAndIsDrawn)
{
    ProcessState& ps = process_state();
    forgetComputations();
    EXPECT_TRUE(busyBarLit());  // lit at creation
    f->timer1_Tick();
    EXPECT_EQ(ps.Run_Calc, 2u);
    EXPECT_TRUE(busyBarLit());
    EXPECT_FALSE(computed());
    EXPECT_TRUE(f->pictureBox2->image().isNull());
    EXPECT_EQ(f->label19->text(), "label19");

    f->timer1_Tick();
    EXPECT_EQ(ps.Run_Calc, 0u);
    EXPECT_TRUE(computed());
    EXPECT_FALSE(busyBarLit());
    EXPECT_EQ(ps.w2_tmp, 1237);
    EXPECT_EQ(ps.h2_tmp, 542);
    EXPECT_EQ(f->pictureBox2->image().size(), QSize(1237, 542));
    EXPECT_FALSE(ps.Redraw_Sign);
    EXPECT_EQ(ps.i_mouse, 0);
    EXPECT_NE(f->label19->text(), "label19");
    EXPECT_FALSE(f->label5->isHidden());  // the first readout shows the floating labels
}

TEST_F(TickScheduler, ChangesOneTickApartComputeOnceAfterTheLast)
{
    settle();
    ProcessState& ps = process_state();
    f->numericUpDown8->setText("30");
    f->timer1_Tick();
    EXPECT_EQ(ps.Run_Calc, 2u);
    f->numericUpDown8->setText("40");
    EXPECT_EQ(ps.Run_Calc, 3u);
    f->timer1_Tick();
    EXPECT_EQ(ps.Run_Calc, 2u);
    EXPECT_FALSE(computed());
    EXPECT_TRUE(busyBarLit());
    f->timer1_Tick();
    EXPECT_TRUE(computed());
    EXPECT_EQ(ps.Run_Calc, 0u);
    EXPECT_FALSE(busyBarLit());
}

TEST_F(TickScheduler, DisplayBoxToggledDuringTheCountdownDelaysButKeepsTheComputation)
{
    settle();
    ProcessState& ps = process_state();
    const QImage before = f->pictureBox2->image();
    f->numericUpDown8->setText("30");
    f->timer1_Tick();
    f->checkBox2->setChecked(false);  // a redraw is now pending at the computing tick

    f->timer1_Tick();
    EXPECT_FALSE(computed());
    EXPECT_FALSE(ps.Redraw_Sign);  // the redraw was served with the previous results
    const qint64 redrawn = f->pictureBox2->image().cacheKey();
    EXPECT_NE(redrawn, before.cacheKey());
    EXPECT_FALSE(busyBarLit());
    EXPECT_EQ(ps.Run_Calc, 3u);  // counted down afresh

    // The bar is lit a tick before the computation, so it is on screen while that blocks.
    f->timer1_Tick();
    EXPECT_FALSE(computed());
    EXPECT_TRUE(busyBarLit());
    EXPECT_EQ(ps.Run_Calc, 2u);
    EXPECT_EQ(f->pictureBox2->image().cacheKey(), redrawn);

    f->timer1_Tick();
    EXPECT_TRUE(computed());
    EXPECT_EQ(ps.Run_Calc, 0u);
    EXPECT_FALSE(busyBarLit());
    EXPECT_FALSE(ps.Redraw_Sign);
    EXPECT_NE(f->pictureBox2->image().cacheKey(), redrawn);
}

TEST_F(TickScheduler, EmptyPlotSuspendsDrawingWithoutLosingRequests)
{
    settle();
    ProcessState& ps = process_state();
    f->pictureBox2->resize(1237, 0);
    ps.i_mouse = Mouse_Moved;
    ps.Redraw_Sign = true;
    const qint64 drawn = f->pictureBox2->image().cacheKey();
    for (int i = 0; i < 3; ++i) {
        f->timer1_Tick();
        EXPECT_EQ(ps.h2_tmp, 0);
        EXPECT_EQ(ps.i_mouse, Mouse_Moved);
        EXPECT_TRUE(ps.Redraw_Sign);
        EXPECT_FALSE(busyBarLit());
        EXPECT_EQ(f->pictureBox2->image().cacheKey(), drawn);
    }

    // A computation requested meanwhile waits for the plot as well: at each computing
    // tick the redraw is still pending, so the request is counted down again.
    f->numericUpDown8->setText("30");
    for (int i = 0; i < 4; ++i) {
        f->timer1_Tick();
        EXPECT_EQ(ps.Run_Calc, i % 2 == 0 ? 2u : 3u);
    }
    EXPECT_FALSE(computed());
    EXPECT_EQ(ps.i_mouse, Mouse_Moved);
    EXPECT_TRUE(ps.Redraw_Sign);

    f->pictureBox2->resize(1237, 542);
    f->timer1_Tick();  // a countdown tick: nothing drawn yet
    EXPECT_EQ(ps.h2_tmp, 0);
    EXPECT_EQ(f->pictureBox2->image().cacheKey(), drawn);
    f->timer1_Tick();  // the computation is refused again, and the view requests are served
    EXPECT_FALSE(computed());
    EXPECT_EQ(ps.i_mouse, 0);
    EXPECT_FALSE(ps.Redraw_Sign);
    EXPECT_EQ(f->pictureBox2->image().size(), QSize(1237, 542));
    f->timer1_Tick();
    EXPECT_TRUE(busyBarLit());
    f->timer1_Tick();
    EXPECT_TRUE(computed());
    EXPECT_EQ(ps.Run_Calc, 0u);
    EXPECT_FALSE(busyBarLit());
}

TEST_F(TickScheduler, ResizeRedrawsAtTheNewSizeAndHidesFourFloatingLabels)
{
    settle();
    ProcessState& ps = process_state();
    f->show();
    ASSERT_FALSE(f->label20->isHidden());
    const QPoint label20_at = f->label20->pos();
    const double range_of_errors = ps.n1_Scale;
    ps.n1_Scale = -1;  // a range scan would overwrite it
    f->resize(1400, 800);
    f->timer1_Tick();
    EXPECT_EQ(ps.w2_tmp, 1400 - 27);
    EXPECT_EQ(ps.h2_tmp, 800 - 139);
    EXPECT_EQ(f->pictureBox2->image().size(), QSize(1400 - 27, 800 - 139));
    for (QLabel* hidden : {f->label5, f->label7, f->label3, f->label15}) {
        EXPECT_TRUE(hidden->isHidden()) << hidden->text().toStdString();
    }
    EXPECT_FALSE(f->label20->isHidden());
    EXPECT_FALSE(f->label22->isHidden());
    EXPECT_EQ(f->label20->pos(), label20_at);
    EXPECT_EQ(ps.n1_Scale, -1);
    ps.n1_Scale = range_of_errors;
}

TEST_F(TickScheduler, IdleTickDrawsNothing)
{
    settle();
    const qint64 drawn = f->pictureBox2->image().cacheKey();
    f->label23->show();
    f->timer1_Tick();
    EXPECT_EQ(f->pictureBox2->image().cacheKey(), drawn);
    EXPECT_FALSE(busyBarLit());
    EXPECT_FALSE(computed());
}

TEST_F(TickScheduler, ViewRequestsDuringTheCountdownWaitForTheComputingTick)
{
    settle();
    ProcessState& ps = process_state();
    const qint64 drawn = f->pictureBox2->image().cacheKey();
    const QString readout = f->label16->text();
    f->numericUpDown8->setText("30");
    ps.mouseX_G = 900;
    ps.i_mouse |= Mouse_Moved;
    f->timer1_Tick();
    EXPECT_EQ(f->pictureBox2->image().cacheKey(), drawn);
    EXPECT_EQ(f->label16->text(), readout);
    EXPECT_EQ(ps.i_mouse, Mouse_Moved);
    f->timer1_Tick();
    EXPECT_TRUE(computed());
    EXPECT_EQ(ps.i_mouse, 0);
    EXPECT_NE(f->pictureBox2->image().cacheKey(), drawn);
    EXPECT_NE(f->label16->text(), readout);  // read at the latest cursor position
}

TEST_F(TickScheduler, TimerDrivesTheTicksOnceStarted)
{
    f->timer1->start();
    forgetComputations();
    ASSERT_TRUE(QTest::qWaitFor([this] { return computed(); }, 60000));
    EXPECT_EQ(process_state().Run_Calc, 0u);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !busyBarLit(); }, 1000));
}

// ---- What the redraw pass returns reaches the controls ------------------------------------

TEST_F(TickScheduler, ANewLanguageResizesTheCaptionsFromTheirAnchoredEdge)
{
    settle();
    QCheckBox* const right_anchored = f->checkBox8;
    const int right_edge = right_anchored->geometry().right();
    const QPoint status_corner = f->label8->geometry().bottomLeft();
    ASSERT_EQ(f->label8->text(), QStringLiteral("Scale: 1"));
    const int english_width = f->label8->width();

    f->checkBox6->setChecked(true);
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

    f->checkBox6->setChecked(false);
    f->timer1_Tick();
    EXPECT_EQ(f->label8->text(), QStringLiteral("Scale: 1"));
    EXPECT_EQ(f->label8->width(), english_width);
    EXPECT_EQ(right_anchored->geometry().right(), right_edge);
}

TEST_F(TickScheduler, FloatingLabelsStandAtTheCursorSizedToTheirText)
{
    settle();
    const ProcessState& ps = process_state();
    f->pictureBox2_MouseMove(QPoint(100, 100));
    f->timer1_Tick();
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

TEST_F(TickScheduler, TheModeRecoloursTheReadoutOnly)
{
    settle();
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
    EXPECT_EQ(f->checkBox3->text(), QStringLiteral("Q"));
    EXPECT_EQ(f->checkBox4->text(), QStringLiteral("V"));
    EXPECT_EQ(text_colour(f->checkBox3), named_colour::ForestGreen);
}

}  // namespace
