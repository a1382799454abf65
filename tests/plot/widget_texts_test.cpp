/*
 * Checks how widgets placed at fixed positions react when their text or colour is changed by the
 * helper functions. A new text resizes the widget to fit, and the tests pin down which edge stays
 * where it was. A new colour must reach the enabled look and leave the disabled one alone.
 */
#include "ui/plot/widget_texts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "plot_test_widgets.h"

namespace {

TEST(WidgetTexts, LabelsAreSizedToTheirText)
{
    QWidget window;
    // Declared after its parent, so it is destroyed first and detaches itself; in the other order
    // the window would delete an object on the stack.
    QLabel label(QStringLiteral("N:"), &window);
    label.move(14, 643);
    label.adjustSize();
    const int short_width = label.width();
    set_label_text(&label, QStringLiteral("N: 4095 and a long tail"));
    EXPECT_GT(label.width(), short_width);
    EXPECT_EQ(label.pos(), QPoint(14, 643));
    set_label_text(&label, QStringLiteral("N:"));
    EXPECT_EQ(label.width(), short_width);
}

TEST(WidgetTexts, CheckBoxHeldOnTheRightKeepsItsRightEdge)
{
    QWidget window;
    QCheckBox right_to_left(QStringLiteral(".Out"), &window);
    right_to_left.setLayoutDirection(Qt::RightToLeft);
    right_to_left.setGeometry(1044, 92, 69, 26);
    // Must come before the text changes: the held right edge makes the box grow to the left. The
    // second box holds no edges and keeps its top left corner.
    hold_edges(&right_to_left, Qt::TopEdge | Qt::RightEdge);
    QCheckBox left_to_right(QStringLiteral("En"), &window);
    left_to_right.setGeometry(986, 13, 50, 24);

    set_check_box_text(&right_to_left, QStringLiteral("Out. change"));
    // QRect::right() is x + width - 1, here 1112.
    EXPECT_EQ(right_to_left.geometry().right(), 1044 + 69 - 1);
    EXPECT_EQ(right_to_left.size(), right_to_left.sizeHint());
    EXPECT_EQ(right_to_left.y(), 92);

    set_check_box_text(&left_to_right, QStringLiteral("中文"));
    EXPECT_EQ(left_to_right.pos(), QPoint(986, 13));
    EXPECT_EQ(left_to_right.size(), left_to_right.sizeHint());
}

TEST(WidgetTexts, TextColourIsTheEnabledLook)
{
    QLabel label;
    set_text_colour(&label, QColor(34, 139, 34));
    EXPECT_EQ(text_colour(label), QColor(34, 139, 34));
    QPushButton button;
    set_text_colour(&button, QColor(0, 128, 0));
    EXPECT_EQ(button.palette().color(QPalette::Active, QPalette::ButtonText), QColor(0, 128, 0));
    // The disabled colour must still be the application's default for buttons, so that a disabled
    // button keeps looking disabled.
    EXPECT_EQ(button.palette().color(QPalette::Disabled, QPalette::ButtonText),
              QApplication::palette(&button).color(QPalette::Disabled, QPalette::ButtonText));
}

}  // namespace
