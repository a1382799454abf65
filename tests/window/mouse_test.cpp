// Mouse gestures over the plot, sent as real events to the plot surface: positions are
// measured inside its border; zoom by single wheel notches within 1 to 50; left and
// right buttons; the middle-button pick, refused outside the stable range.

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include "ui/window/plot_surface.h"
#include "window_test_support.h"

using dc::window::MyForm;
using dc::window::process_state;

using dc::model::Mouse_Moved;
using dc::model::ProcessState;
using dc::model::Wheel_Turned;

namespace {

// The gesture helpers add this offset to plot coordinates, so a move to {100, 50} is sent at
// widget position (102, 52) and has to arrive in the state as 100 and 50 again.
constexpr QPoint border{2, 2};  // the sunken frame around the plot

// The fixture creates the window without running its load step, so the timer stays off and a
// request remains visible until the test itself calls a tick. Creation leaves Redraw_Sign up when
// there is no settings file, which is why the requests are cleared here.
class Mouse : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        f = &makeForm();
        ProcessState& ps = process_state();
        ps.Run_Calc = 0;
        ps.i_mouse = 0;
        ps.Redraw_Sign = false;
    }

    // sendEvent delivers the event before it returns, so the state can be checked on the next line
    // without running an event loop.
    void press(Qt::MouseButton button, QPoint inside)
    {
        const QPointF at = inside + border;
        QMouseEvent event(QEvent::MouseButtonPress, at, f->pictureBox2->mapToGlobal(at), button, button,
                          Qt::NoModifier);
        QApplication::sendEvent(f->pictureBox2, &event);
    }

    // Qt reports no single button for a move; buttons that are down during a drag go into `held`.
    void move(QPoint inside, Qt::MouseButtons held = Qt::NoButton)
    {
        const QPointF at = inside + border;
        QMouseEvent event(QEvent::MouseMove, at, f->pictureBox2->mapToGlobal(at), Qt::NoButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(f->pictureBox2, &event);
    }

    // The delta is the vertical angle in Qt's eighths of a degree, where 120 is one notch of an
    // ordinary wheel.
    void wheel(int delta, QPoint inside)
    {
        const QPointF at = inside + border;
        QWheelEvent event(at, f->pictureBox2->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(f->pictureBox2, &event);
    }

    MyForm* f = nullptr;
};

TEST_F(Mouse, WheelZoomsBySingleNotchesWithinItsRange)
{
    struct Case {
        uint32_t zoom;
        int delta;
        uint32_t after;
    };
    // Only a delta of exactly 120 or -120 changes the zoom, by one: 7 becomes 8 or 6. Deltas of
    // 240, -240 and 60 leave 3 alone, and at 50 or 1 a further notch in the same direction has no
    // effect.
    const Case cases[] = {{50, 120, 50}, {49, 120, 50}, {1, -120, 1}, {2, -120, 1}, {3, 240, 3},
                          {3, -240, 3},  {3, 60, 3},    {7, 120, 8},  {7, -120, 6}};
    ProcessState& ps = process_state();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << " " << c.delta);
        ps.Scale_M = c.zoom;
        ps.i_mouse = 0;
        ps.mouseY_G = 77;
        wheel(c.delta, {300, 200});
        EXPECT_EQ(ps.Scale_M, c.after);
        EXPECT_EQ(ps.i_mouse, Wheel_Turned);  // the readout is refreshed in every case
        EXPECT_EQ(ps.mouseX_G, 300u);
        EXPECT_EQ(ps.mouseY_G, 77u);  // the previous y stays
    }
}

TEST_F(Mouse, LeftAndRightButtonsSetTheZoomAndRequestNothing)
{
    ProcessState& ps = process_state();
    // Starting from 3 makes both jumps visible: left goes straight to 50, right straight to 1, and
    // a second right press stays there.
    ps.Scale_M = 3;
    press(Qt::LeftButton, {100, 100});
    EXPECT_EQ(ps.Scale_M, 50u);
    press(Qt::RightButton, {100, 100});
    EXPECT_EQ(ps.Scale_M, 1u);
    press(Qt::RightButton, {100, 100});
    EXPECT_EQ(ps.Scale_M, 1u);
    EXPECT_EQ(ps.i_mouse, 0);
    EXPECT_FALSE(ps.Redraw_Sign);
    EXPECT_EQ(ps.Run_Calc, 0u);
}

TEST_F(Mouse, MiddleButtonPicksTheOperatingPointInsideTheStableRange)
{
    ProcessState& ps = process_state();
    f->pictureBox2->resize(1238, 542);  // an even width
    ps.Scale_M = 2;
    ps.Sign_Move = 0;
    // With the doubled zoom, 619 / 1238 / 2 gives the marker 0.25, and 0.25 * 4095 = 1023.75 gives
    // the mark.
    press(Qt::MiddleButton, {619, 100});
    EXPECT_EQ(ps.Marker, 0.25);
    EXPECT_EQ(ps.Mark, 1024u);  // 1023.75 rounded up
    EXPECT_EQ(ps.Run_Calc, 3u);

    ps.Scale_M = 1;
    press(Qt::MiddleButton, {0, 10});
    EXPECT_EQ(ps.Marker, 0);
    EXPECT_EQ(ps.Mark, 0u);
}

TEST_F(Mouse, MiddleButtonOutsideTheStableRangeIsRefused)
{
    ProcessState& ps = process_state();
    ps.Scale_M = 1;
    // These values differ from what x = 100 would give (marker about 0.081, mark 331), so a pick
    // that was wrongly accepted would show.
    ps.Marker = 0.5;
    ps.Mark = 2048;
    ps.Sign_Move = 1;
    press(Qt::MiddleButton, {100, 100});
    EXPECT_EQ(ps.Marker, 0.5);
    EXPECT_EQ(ps.Mark, 2048u);
    EXPECT_EQ(ps.Run_Calc, 0u);
}

// The refusal follows the verdict of the last cursor readout, which the tick runs.
TEST_F(Mouse, MiddleButtonFollowsTheLastReadoutOfTheStableRange)
{
    // The window has to be closed before the new settings are written, because closing it can
    // rewrite "sys.ini".
    closeForm();
    reset_process_state();
    // Controller on, Q-actuated, all curves: the stable range begins well inside the plot.
    writeSettings("335\n3.6\n2\n80\n1\n0\n0\n0\n20\n100\n10\n0.5\n100\n1.25\n0\n0\n3.6\n");
    f = &makeForm();
    f->MyForm_Load();
    f->timer1->stop();
    // Two ticks work off the request of 3 left by the load step; with Run_Calc back at 0, a later
    // 3 can only come from a pick.
    f->timer1_Tick();
    f->timer1_Tick();
    ProcessState& ps = process_state();
    ASSERT_EQ(ps.Run_Calc, 0u);
    ASSERT_EQ(f->pictureBox2->width(), 1237);
    // Mark 485 of 4095 corresponds to x of about 146.5 on a plot 1237 wide.
    ASSERT_EQ(ps.Begin_Mark, 485);  // x = 100 lies below it, x = 900 inside
    ASSERT_EQ(ps.End_Mark, 4095);

    move({100, 200});
    f->timer1_Tick();
    ASSERT_EQ(ps.Sign_Move, 1u);
    press(Qt::MiddleButton, {100, 200});
    EXPECT_EQ(ps.Marker, 0.5);
    EXPECT_EQ(ps.Run_Calc, 0u);

    // Not yet read at the new position: still refused.
    move({900, 200});
    // 900 is inside the range, but Sign_Move still holds the 1 found for x = 100, as no tick has
    // run since the move.
    press(Qt::MiddleButton, {900, 200});
    EXPECT_EQ(ps.Marker, 0.5);
    EXPECT_EQ(ps.Run_Calc, 0u);

    f->timer1_Tick();
    ASSERT_EQ(ps.Sign_Move, 0u);
    press(Qt::MiddleButton, {900, 200});
    EXPECT_EQ(ps.Marker, 900.0 / 1237.0);
    EXPECT_EQ(ps.Mark, 2979u);  // 2979.3...
    EXPECT_EQ(ps.Run_Calc, 3u);
}

TEST_F(Mouse, PressOnTheBorderIsNotThePlots)
{
    ProcessState& ps = process_state();
    ps.Scale_M = 3;
    // Adding the border to its negative gives widget position (0, 0). On the plot itself this
    // press would have set the zoom to 50.
    press(Qt::LeftButton, -border);  // the top-left corner of the frame
    EXPECT_EQ(ps.Scale_M, 3u);
}

TEST_F(Mouse, MovesAreMeasuredInsideTheBorder)
{
    ProcessState& ps = process_state();
    move({100, 50});
    EXPECT_EQ(ps.mouseX_G, 100u);
    EXPECT_EQ(ps.mouseY_G, 50u);
    EXPECT_EQ(ps.i_mouse, Mouse_Moved);

    // Bits accumulate between ticks.
    wheel(120, {110, 60});
    // No tick runs between the two events, so the move bit must still be there when the wheel adds
    // its own.
    EXPECT_EQ(ps.i_mouse, Mouse_Moved | Wheel_Turned);
}

TEST_F(Mouse, CursorBeyondThePlotWithAButtonHeldIsReadSafely)
{
    ProcessState& ps = process_state();
    f->MyForm_Load();
    f->timer1->stop();
    f->timer1_Tick();
    f->timer1_Tick();
    ASSERT_EQ(ps.Run_Calc, 0u);
    for (const QPoint beyond : {QPoint(-40, -30), QPoint(5000, 900), QPoint(1236, -1)}) {
        SCOPED_TRACE(testing::Message() << beyond.x() << "," << beyond.y());
        move(beyond, Qt::LeftButton);
        // The coordinates are unsigned, so -40 is stored as 4294967240 + 16 = 4294967256; the tick
        // that follows has to cope with such a value as well as with 5000.
        EXPECT_EQ(ps.mouseX_G, static_cast<uint32_t>(beyond.x()));
        f->timer1_Tick();
        EXPECT_EQ(ps.i_mouse, 0);
        EXPECT_TRUE(f->label16->text().startsWith("N: "));
    }
}

}  // namespace
