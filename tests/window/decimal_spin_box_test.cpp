// The spin box: exact decimal value, steps, limits, committed text and the change report
// that the handlers rely on (synchronous, nested inside a program write, none when the
// value stays numerically equal).

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QWheelEvent>

#include <vector>

#include "ui/window/decimal_spin_box.h"
#include "window_test_support.h"

using dc::window::DecimalSpinBox;

using dc::format::DecimalValue;

namespace {

// Drives a spin box through program writes, keys and the wheel, and checks its exact decimal
// value, its rounded display and its change reports separately, because the three can differ.
// Expected values are built from ASCII text, so no binary rounding enters the comparisons. The
// base fixture owns a box and counts its reports; the wheel fixture adds a window with two boxes,
// as the wheel rule depends on focus. The default locale is shared by the whole process, so it is
// set before a test and put back afterwards.
DecimalValue dec(const char* text) { return DecimalValue::from_ascii(text); }

class SpinBox : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Needed after the German test: the default locale outlives the fixture and would change how
    // later tests in the process parse and show numbers.
    void TearDown() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Like the line-speed box: one decimal, 0.1 .. 500, 80 at creation.
    DecimalSpinBox box{{1, dec("0.1"), dec("0.1"), dec("500")}, dec("80")};
    int changes = 0;
    // Declared after the box and the counter because members are initialized in declaration order,
    // and the connection uses both.
    QMetaObject::Connection counter =
        QObject::connect(&box, &DecimalSpinBox::valueChanged, [this] { ++changes; });

    // Reads the editor's text, not the value: a box holding 123.45 shows "123.5" here.
    QString shown() const { return editor_of(&box)->text(); }
};

TEST_F(SpinBox, ShowsItsValueAtCreationWithoutReportingIt)
{
    EXPECT_EQ(shown(), "80.0");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(box.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

TEST_F(SpinBox, StepsAddUpExactlyAndStopAtTheLimits)
{
    // A hundred additions of 0.01 in binary doubles end at 1.0000000000000007; decimal steps must
    // land on 1 itself.
    DecimalSpinBox fine({2, dec("0.01"), dec("0"), dec("1")}, dec("0"));
    for (int i = 0; i < 100; ++i) {
        fine.stepBy(1);
    }
    EXPECT_EQ(fine.value(), dec("1"));
    EXPECT_EQ(fine.valueAsDouble(), 1.0);
    EXPECT_EQ(editor_of(&fine)->text(), "1.00");
    // Already at the maximum, so a further step changes nothing.
    fine.stepBy(1);
    EXPECT_EQ(fine.value(), dec("1"));

    box.setText("499.9");
    // Five steps would reach 500.4; the result is cut to the maximum instead of the step being
    // refused.
    box.stepBy(5);
    EXPECT_EQ(box.value(), dec("500"));
    box.setText("0.3");
    // Ten steps down from 0.3 would give -0.7, so the minimum 0.1 is taken.
    box.stepBy(-10);
    EXPECT_EQ(box.value(), dec("0.1"));
}

TEST_F(SpinBox, ArrowKeysStepByTheIncrement)
{
    box.show();
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_EQ(box.value(), dec("80.1"));
    QTest::keyClick(&box, Qt::Key_Down);
    QTest::keyClick(&box, Qt::Key_Down);
    EXPECT_EQ(box.value(), dec("79.9"));
    EXPECT_EQ(changes, 3);
}

// A stock Qt spin box takes ten steps for the page keys and for Ctrl with an arrow, which would
// show 81.0 or 79.0 here. This box ignores the page keys and moves by a single 0.1 with or without
// a modifier.
TEST_F(SpinBox, NoLargerStepsByKeys)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* shown;
    };
    const Case cases[] = {
        {Qt::Key_PageUp, Qt::NoModifier, "80.0"},      {Qt::Key_PageDown, Qt::NoModifier, "80.0"},
        {Qt::Key_PageUp, Qt::ControlModifier, "80.0"}, {Qt::Key_Up, Qt::ControlModifier, "80.1"},
        {Qt::Key_Down, Qt::ControlModifier, "79.9"},   {Qt::Key_Up, Qt::ShiftModifier, "80.1"},
    };
    box.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        // Starts each row from the same value, so the rows don't depend on their order.
        box.setText("80");
        QTest::keyClick(&box, c.key, c.modifiers);
        EXPECT_EQ(shown(), c.shown);
    }
}

// A box with the focus and one without, side by side in a window.
class SpinBoxWheel : public SpinBox {
protected:
    void SetUp() override
    {
        SpinBox::SetUp();
        other->move(0, 60);
        window.show();
        // A widget has the keyboard focus only while its window is active, so activation must be
        // waited for before the focus is set. A failed assertion here skips the test body.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        focused->setFocus();
        ASSERT_TRUE(focused->hasFocus());
    }

    // A wheel turn of `delta` over `target` with `modifiers` held; true when the box took
    // it. The toolkit hands an event that a widget leaves on to its parent.
    static bool turn(DecimalSpinBox* target, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF at(10, 10);
        QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
        // The parent is a plain QWidget, which ignores wheel events, so an accepted event means
        // that the box itself took it.
        return wheel.isAccepted();
    }

    QWidget window;
    // The window is the parent and deletes both boxes; it is declared before them so that it
    // exists when they are created.
    DecimalSpinBox* focused = new DecimalSpinBox({1, dec("0.1"), dec("0.1"), dec("500")}, dec("80"), &window);
    DecimalSpinBox* other = new DecimalSpinBox({1, dec("0.1"), dec("0.1"), dec("500")}, dec("80"), &window);
};

TEST_F(SpinBoxWheel, ABoxWithoutTheFocusLeavesTheWheelToTheWindow)
{
    int other_changes = 0;
    QObject::connect(other, &DecimalSpinBox::valueChanged, [&] { ++other_changes; });
    EXPECT_FALSE(turn(other, 120));
    EXPECT_FALSE(turn(other, -120));
    EXPECT_EQ(other->value(), dec("80"));
    EXPECT_EQ(other_changes, 0);
    EXPECT_TRUE(focused->hasFocus());  // nor does the wheel take the focus
}

TEST_F(SpinBoxWheel, TheFocusedBoxStepsByOneIncrementPerNotch)
{
    EXPECT_TRUE(turn(focused, 120));
    EXPECT_EQ(focused->value(), dec("80.1"));
    // Ctrl must not enlarge the step: ten steps down from 80.1 would give 79.1, not 80.
    EXPECT_TRUE(turn(focused, -120, Qt::ControlModifier));
    EXPECT_EQ(focused->value(), dec("80"));
}

TEST_F(SpinBox, ProgramTextIsParsedLimitedAndKeptExactly)
{
    struct Case {
        const char* text;
        const char* value;
        const char* display;
        int changes;
    };
    // The rows run in order on one box, and each starts from the value the previous one left.
    // "500.0" gives no report because "600" already ended at 500, and "abc" keeps the 0.1 left by
    // "-3".
    const Case cases[] = {
        {"80.000000000000000", "80", "80.0", 0},                // numerically equal: no report
        {"12.345678901234600", "12.3456789012346", "12.3", 1},  // all digits kept, display rounded
        {"600", "500", "500.0", 1},                             // beyond the maximum: the maximum
        {"500.0", "500", "500.0", 0},
        {"-3", "0.1", "0.1", 1},   // below the minimum: the minimum
        {"abc", "0.1", "0.1", 0},  // not a number: unchanged
        {"", "0.1", "0.1", 0},
        {"0.15", "0.15", "0.2", 1},  // half away from zero on display
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        changes = 0;
        // Spoils the display first, so the check of the shown text fails if the box skips
        // formatting when its value stays the same.
        editor_of(&box)->setText("garbage");
        box.setText(QString::fromLatin1(c.text));
        EXPECT_EQ(box.value(), dec(c.value));
        EXPECT_EQ(shown(), QString::fromLatin1(c.display));  // re-formatted in every case
        EXPECT_EQ(changes, c.changes);
    }
}

TEST_F(SpinBox, HandlerSeesTheNewValueAndItsOwnWriteIsReportedNested)
{
    std::vector<std::string> log;
    QObject::disconnect(counter);
    QObject::connect(&box, &DecimalSpinBox::valueChanged, [&] {
        log.push_back("handler " + box.value().to_ascii());
        // Ends the recursion: the nested call sees 7.5 and writes nothing more.
        if (box.value() == dec("7")) {
            box.setText("7.5");
            log.push_back("write-back returned");
        }
    });
    box.setText("7");
    log.push_back("outer write returned");
    const std::vector<std::string> expected{"handler 7", "handler 7.5", "write-back returned",
                                            "outer write returned"};
    EXPECT_EQ(log, expected);
    // The outer write of 7 finishes last, yet must not put its own text back over the nested 7.5.
    EXPECT_EQ(shown(), "7.5");
}

TEST_F(SpinBox, TypedTextCountsOnceCommitted)
{
    box.show();
    box.setFocus();
    editor_of(&box)->selectAll();
    QTest::keyClicks(editor_of(&box), "123.45");
    EXPECT_EQ(box.value(), dec("80"));  // still typing
    EXPECT_EQ(changes, 0);
    QTest::keyClick(&box, Qt::Key_Return);
    // The second decimal survives although the box shows one; the display rounds 123.45 to 123.5.
    EXPECT_EQ(box.value(), dec("123.45"));
    EXPECT_EQ(shown(), "123.5");
    EXPECT_EQ(changes, 1);

    // Enter again without typing: the rounded display is not read back.
    QTest::keyClick(&box, Qt::Key_Return);
    // Reading the display back would turn 123.45 into 123.5 and raise a second report.
    EXPECT_EQ(box.value(), dec("123.45"));
    EXPECT_EQ(changes, 1);

    // Text that is not a number is dropped and the value shown again.
    editor_of(&box)->selectAll();
    QTest::keyClicks(editor_of(&box), "x");
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(box.value(), dec("123.45"));
    EXPECT_EQ(shown(), "123.5");
    EXPECT_EQ(changes, 1);
}

TEST_F(SpinBox, LeavingTheBoxCommitsTypedText)
{
    QWidget window;
    auto* own = new DecimalSpinBox({1, dec("0.1"), dec("0.1"), dec("500")}, dec("80"), &window);
    // Gives the focus somewhere to go; no Enter is pressed, so losing the focus is what commits
    // the 42.
    auto* other = new QLineEdit(&window);
    other->move(0, 60);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    own->setFocus();
    editor_of(own)->selectAll();
    QTest::keyClicks(editor_of(own), "42");
    other->setFocus();
    EXPECT_EQ(own->value(), dec("42"));
}

TEST_F(SpinBox, ArrowWhileTypingStepsFromTheTypedValue)
{
    box.show();
    box.setFocus();
    editor_of(&box)->selectAll();
    QTest::keyClicks(editor_of(&box), "10");
    QTest::keyClick(&box, Qt::Key_Up);
    EXPECT_EQ(box.value(), dec("10.1"));
    // One report for committing the typed 10 and one for the step to 10.1, so handlers also see
    // the value in between.
    EXPECT_EQ(changes, 2);
}

TEST_F(SpinBox, ParsesAndShowsInTheCurrentLocale)
{
    // The box already exists at this point, so it has to look up the default locale when it parses
    // and formats, not keep the one from its creation.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    box.setText("3,25");
    EXPECT_EQ(box.value(), dec("3.25"));
    EXPECT_EQ(shown(), "3,3");
}

}  // namespace
