// The window as built: places and sizes, anchors on resize, size bounds, stacking over
// the plot, the Tab stops, colours, fonts and the background tile.

#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRawFont>
#include <QScreen>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>

#include "support/geometry_printers.h"
#include "ui/window/decimal_spin_box.h"
#include "ui/window/plot_surface.h"
#include "window_test_support.h"

using dc::window::MyForm;

namespace {

class WindowLayout : public WindowTest {};

TEST_F(WindowLayout, ControlsStandWhereTheyWereDesigned)
{
    MyForm& f = makeForm();
    EXPECT_EQ(f.size(), QSize(1264, 681));
    const std::pair<QWidget*, QRect> fixed[] = {
        {f.pictureBox2, {12, 127, 1237, 542}},   {f.numericUpDown3, {98, 12, 102, 50}},
        {f.numericUpDown2, {98, 71, 102, 50}},   {f.numericUpDown4, {206, 71, 95, 50}},
        {f.numericUpDown11, {350, 12, 119, 50}}, {f.numericUpDown12, {350, 71, 119, 50}},
        {f.numericUpDown1, {623, 71, 98, 50}},   {f.numericUpDown6, {727, 12, 95, 50}},
        {f.numericUpDown7, {727, 71, 95, 50}},   {f.numericUpDown8, {897, 12, 75, 35}},
        {f.numericUpDown9, {897, 49, 75, 35}},   {f.numericUpDown10, {906, 86, 66, 35}},
        {f.textBox3, {603, 12, 118, 50}},        {f.textBox2, {1119, 13, 130, 26}},
        {f.textBox8, {1119, 39, 130, 26}},       {f.textBox4, {1119, 65, 130, 26}},
        {f.textBox5, {1119, 91, 130, 26}},       {f.textBox1, {1119, 641, 130, 26}},
        {f.button1, {206, 12, 95, 50}},          {f.label23, {336, 12, 8, 109}},
    };
    for (const auto& [widget, rect] : fixed) {
        EXPECT_EQ(widget->geometry(), rect) << widget->metaObject()->className();
    }
    // Sized to their text: the anchored corner stays where it was designed.
    EXPECT_EQ(f.label4->pos(), QPoint(12, 24));
    EXPECT_EQ(f.checkBox6->pos(), QPoint(986, 13));
    EXPECT_EQ(f.checkBox2->geometry().right() + 1, 1044 + 69);
    EXPECT_EQ(f.label16->geometry().bottom() + 1, 643 + 22);
    EXPECT_EQ(f.label21->geometry().right() + 1, 1049 + 70);
}

TEST_F(WindowLayout, ResizingMovesAndStretchesByTheAnchors)
{
    MyForm& f = makeForm();
    const QRect strip = f.numericUpDown3->geometry();
    const QRect switch_box = f.checkBox6->geometry();
    const QRect curve_box = f.checkBox2->geometry();
    const QRect status = f.label16->geometry();
    f.show();  // a hidden window gets its resize event only when shown
    f.resize(1600, 900);
    const int dw = 1600 - 1264, dh = 900 - 681;
    EXPECT_EQ(f.pictureBox2->geometry(), QRect(12, 127, 1600 - 27, 900 - 139));
    EXPECT_EQ(f.numericUpDown3->geometry(), strip);
    EXPECT_EQ(f.checkBox6->geometry(), switch_box);
    EXPECT_EQ(f.checkBox2->geometry(), curve_box.translated(dw, 0));
    EXPECT_EQ(f.textBox2->geometry(), QRect(1119 + dw, 13, 130, 26));
    EXPECT_EQ(f.label16->geometry(), status.translated(0, dh));
    EXPECT_EQ(f.textBox1->geometry(), QRect(1119 + dw, 641 + dh, 130, 26));
}

// With the frame that the platform reports once the window is on the screen (2 pixels at
// each side offscreen, not the design frame), the outer size is bounded to 1280 x 720 ..
// 3840 x 2160 and the window comes up at its smallest outer size.
TEST_F(WindowLayout, OuterSizeIsBoundedWithTheRealFrame)
{
    MyForm& f = makeForm();
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    ASSERT_NE(f.frameGeometry().size() - f.size(), QSize(16, 39));
    EXPECT_EQ(f.frameGeometry().size(), QSize(1280, 720));
    EXPECT_EQ(f.minimumSize(), QSize(1280, 720) - (f.frameGeometry().size() - f.size()));
    f.resize(800, 400);
    EXPECT_EQ(f.frameGeometry().size(), QSize(1280, 720));
    f.resize(5000, 3000);
    EXPECT_EQ(f.frameGeometry().size(), QSize(3840, 2160));
    EXPECT_EQ(f.pictureBox2->size(), f.size() - QSize(27, 139));
}

// Centred where the window fits the screen; on a smaller one (the tests' own screen is
// 800 x 600) its top-left corner, with the title bar and "File", lies on the screen.
TEST_F(WindowLayout, StartsCentredOrWithItsTopLeftCornerOnTheScreen)
{
    MyForm& f = makeForm();
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    const QRect available = f.screen()->availableGeometry();
    const QRect outer = f.frameGeometry();
    SCOPED_TRACE(::testing::PrintToString(outer) + " on the screen area " +
                 ::testing::PrintToString(available));
    const int left = outer.left() - available.left(), right = available.right() - outer.right();
    const int top = outer.top() - available.top(), bottom = available.bottom() - outer.bottom();
    EXPECT_GE(left, 0);
    EXPECT_GE(top, 0);
    if (right >= 0) {
        EXPECT_LE(std::abs(left - right), 1);
    } else {
        EXPECT_EQ(left, 0);
    }
    if (bottom >= 0) {
        EXPECT_LE(std::abs(top - bottom), 1);
    } else {
        EXPECT_EQ(top, 0);
    }
    const QRect file(f.button1->mapToGlobal(QPoint(0, 0)), f.button1->size());
    EXPECT_TRUE(available.contains(file));
}

TEST_F(WindowLayout, StatusRowAndFloatingLabelsLieInFrontOfThePlot)
{
    MyForm& f = makeForm();
    for (QWidget* w : std::initializer_list<QWidget*>{f.label16, f.label8, f.label19, f.label17, f.label18,
                                                      f.label21, f.textBox1}) {
        EXPECT_EQ(f.childAt(w->geometry().center()), w) << w->metaObject()->className();
    }
    for (QLabel* floating : {f.label5, f.label3, f.label7, f.label15, f.label20, f.label22}) {
        EXPECT_FALSE(floating->isVisibleTo(&f));
        floating->show();
        EXPECT_EQ(f.childAt(floating->geometry().center()), floating) << floating->text().toStdString();
    }
    EXPECT_TRUE(f.label23->isVisibleTo(&f));  // the busy bar is lit at creation
}

TEST_F(WindowLayout, OnlyFourControlsAreTabStopsInOrder)
{
    MyForm& f = makeForm();
    f.show();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.checkBox1->setFocus();
    const std::array<QWidget*, 5> expected{f.numericUpDown11, f.numericUpDown12, f.textBox3, f.checkBox1,
                                           f.numericUpDown11};
    for (QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_TRUE(focused == next || next->isAncestorOf(focused)) << focused->metaObject()->className();
    }
    // Clicking still gives the focus to the others.
    EXPECT_EQ(f.numericUpDown3->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(f.checkBox2->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(f.button1->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(f.textBox1->focusPolicy(), Qt::ClickFocus);
}

TEST_F(WindowLayout, CurveColumnHasItsBoxRightOfTheText)
{
    MyForm& f = makeForm();
    for (QCheckBox* box : {f.checkBox2, f.checkBox3, f.checkBox4, f.checkBox8}) {
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
        const QRect text = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        EXPECT_GT(indicator.left(), text.left()) << box->text().toStdString();
    }
    QStyleOptionButton option;
    option.initFrom(f.checkBox6);
    EXPECT_LT(f.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, f.checkBox6).left(),
              f.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, f.checkBox6).left());
}

TEST_F(WindowLayout, ColoursAndTextsAtCreation)
{
    MyForm& f = makeForm();
    const auto text_colour = [](QWidget* w) { return w->palette().color(QPalette::WindowText); };
    EXPECT_EQ(text_colour(f.checkBox2), QColor(255, 0, 0));
    EXPECT_EQ(text_colour(f.checkBox4), QColor(139, 0, 0));
    EXPECT_EQ(text_colour(f.checkBox3), QColor(34, 139, 34));
    EXPECT_EQ(text_colour(f.checkBox8), QColor(0, 0, 255));
    EXPECT_EQ(text_colour(f.label20), QColor(250, 128, 114));
    EXPECT_EQ(f.button1->palette().color(QPalette::ButtonText), QColor(0, 128, 0));
    EXPECT_EQ(f.textBox5->palette().color(QPalette::Text), QColor(0, 0, 255));
    EXPECT_EQ(f.label23->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_TRUE(f.label23->autoFillBackground());
    EXPECT_TRUE(f.textBox2->isReadOnly());
    EXPECT_FALSE(f.textBox1->isReadOnly());
    EXPECT_TRUE(f.button1->isEnabled());
    EXPECT_EQ(f.label23->text(), "button23");
    EXPECT_EQ(f.label25->text(), "g/sm^3");
    EXPECT_EQ(f.checkBox1->text(), "+L_Err");
}

TEST_F(WindowLayout, ExportButtonRisesUnderTheCursorAndShowsWhenItIsOff)
{
    MyForm& f = makeForm();
    QPushButton* button = f.button1;
    const auto cursor_enters = [button] {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(button, &enter);
    };
    EXPECT_TRUE(button->isFlat());
    cursor_enters();
    EXPECT_FALSE(button->isFlat());

    // Disabled after an export: grey text as any disabled button, lying flat, and the
    // cursor no longer raises it.
    button->setEnabled(false);
    EXPECT_TRUE(button->isFlat());
    cursor_enters();
    EXPECT_TRUE(button->isFlat());
    const QPalette& palette = button->palette();
    const QString green = QColor(0, 128, 0).name();
    const QString disabled_text = palette.color(QPalette::Disabled, QPalette::ButtonText).name();
    EXPECT_EQ(palette.color(QPalette::Active, QPalette::ButtonText).name(), green);
    EXPECT_EQ(disabled_text,
              QApplication::palette(button).color(QPalette::Disabled, QPalette::ButtonText).name());
    EXPECT_NE(disabled_text, green);
}

TEST_F(WindowLayout, FontsAreTheDesignedOnesOrTheirStandIns)
{
    MyForm& f = makeForm();
    struct Case {
        QWidget* widget;
        const char* asked;
        const char* shown;
        double points;
        bool bold;
    };
    const Case cases[] = {
        {f.numericUpDown3, "Arial Narrow", "Liberation Sans Narrow", 27.75, true},
        {f.numericUpDown8, "Arial", "Liberation Sans", 18, true},
        {f.textBox3, "Arial Narrow", "Liberation Sans Narrow", 27.75, true},
        {f.checkBox6, "Microsoft Sans Serif", "Liberation Sans", 12, true},
        {f.checkBox2, "Consolas", "Liberation Mono", 14.25, true},
        {f.label4, "Consolas", "Liberation Mono", 20.25, false},
        {f.label12, "Arial Narrow", "Liberation Sans Narrow", 18, false},
        {f.label16, "Consolas", "Liberation Mono", 14.25, true},
        {f.button1, "Microsoft Sans Serif", "Liberation Sans", 12, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        const QFont font = c.widget->font();
        EXPECT_EQ(font.family(), c.asked);
        EXPECT_EQ(font.pointSizeF(), c.points);
        EXPECT_EQ(font.bold(), c.bold);
        EXPECT_EQ(QFontInfo(font).family(), c.shown);
    }
}

TEST_F(WindowLayout, MonospacedStandInKeepsTheDesignedTextWidths)
{
    MyForm& f = makeForm();
    // The design face lays its glyphs out 10 pixels apart at 14.25 pt and 15 at 20.25 pt.
    const QString eleven(11, QLatin1Char('x'));
    for (const auto& [widget, advance] :
         {std::pair<QWidget*, double>{f.checkBox8, 10}, {f.label16, 10}, {f.label5, 10}, {f.label4, 15}}) {
        SCOPED_TRACE(widget->metaObject()->className());
        ASSERT_EQ(QFontInfo(widget->font()).family(), "Liberation Mono");
        EXPECT_NEAR(QFontMetricsF(widget->font()).horizontalAdvance(eleven), 11 * advance, 1.0);
    }
    // The faces of the same metrics are left as they are.
    EXPECT_EQ(f.numericUpDown3->font().stretch(), QFont::AnyStretch);
    EXPECT_EQ(f.checkBox6->font().stretch(), QFont::AnyStretch);
}

// The curve column is anchored to the right and sized to its captions, which the readout
// sets by language; no caption may reach over the gain boxes or the switch column.
TEST_F(WindowLayout, CurveColumnStaysClearOfItsNeighboursInBothLanguages)
{
    writeSettings("0\n3.6\n2\n80\n1\n0\n0\n0\n20\n100\n10\n0.5\n100\n1.25\n0\n0\n3.6\n");
    MyForm& f = makeForm();
    f.show();
    f.timer1->stop();  // the test drives the ticks
    const std::initializer_list<QCheckBox*> column{f.checkBox2, f.checkBox4, f.checkBox3, f.checkBox8};
    // The other controls that `box` reaches over; the column's own boxes, one above the
    // other, may share a pixel row of their transparent margins.
    const auto overlaps = [&](QWidget* box) {
        QStringList hit;
        for (QWidget* other : f.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QRect r = other->geometry();
            if (std::find(column.begin(), column.end(), other) == column.end() && other->isVisibleTo(&f) &&
                r.intersects(box->geometry())) {
                hit << QStringLiteral("%1 at %2,%3 %4x%5")
                           .arg(QString::fromLatin1(other->metaObject()->className()))
                           .arg(r.x())
                           .arg(r.y())
                           .arg(r.width())
                           .arg(r.height());
            }
        }
        return hit.join(QStringLiteral(", ")).toStdString();
    };
    const auto expect_clear = [&](const char* caption) {
        SCOPED_TRACE(caption);
        ASSERT_EQ(f.checkBox8->text(), QString::fromUtf8(caption));
        QApplication::sendPostedEvents();
        for (QCheckBox* box : column) {
            EXPECT_EQ(overlaps(box), "") << box->text().toStdString();
        }
    };
    f.timer1_Tick();
    f.timer1_Tick();  // the first computation and its readout
    expect_clear("Out. change");
    f.checkBox6->setChecked(true);
    f.timer1_Tick();
    expect_clear("输出变化");
}

TEST_F(WindowLayout, ChineseTextsHaveGlyphs)
{
    MyForm& f = makeForm();
    for (QWidget* w : std::initializer_list<QWidget*>{f.label17, f.checkBox2, f.button1, f.checkBox6}) {
        QTextLayout layout(QString::fromUtf8("错误 写入文件 噪音 刻度"), w->font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        bool han_face = false;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            han_face = han_face || run.rawFont().familyName() == "WenQuanYi Micro Hei";
            for (quint32 glyph : run.glyphIndexes()) {
                EXPECT_NE(glyph, 0u);  // glyph 0 is the empty box of a missing character
            }
        }
        EXPECT_TRUE(han_face);
    }
}

// The tile as compiled into the resources: size, mean colour, and no seam where it repeats.
TEST(BackgroundTile, IsASeamlessCreamTileOf240Pixels)
{
    const QImage tile(QStringLiteral(":/pictureBox2.BackgroundImage"));
    ASSERT_FALSE(tile.isNull());
    EXPECT_EQ(tile.size(), QSize(240, 240));
    EXPECT_FALSE(tile.allGray());
    double sum[3] = {};
    double step_inside = 0, step_across = 0;
    const auto grey = [&](int x, int y) { return qGray(tile.pixel(x, y)); };
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 240; ++x) {
            const QRgb p = tile.pixel(x, y);
            sum[0] += qRed(p);
            sum[1] += qGreen(p);
            sum[2] += qBlue(p);
        }
        step_inside += std::abs(grey(120, y) - grey(119, y));
        step_across += std::abs(grey(0, y) - grey(239, y));
    }
    const double target[3] = {231, 232, 215};
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(sum[c] / (240 * 240), target[c], 2.0) << c;
    }
    // The step from the right edge to the left one is like any step inside the tile.
    EXPECT_LT(step_across, 2 * step_inside + 240);
    double row_inside = 0, row_across = 0;
    for (int x = 0; x < 240; ++x) {
        row_inside += std::abs(grey(x, 120) - grey(x, 119));
        row_across += std::abs(grey(x, 0) - grey(x, 239));
    }
    EXPECT_LT(row_across, 2 * row_inside + 240);
}

}  // namespace
