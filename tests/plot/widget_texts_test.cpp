#include "ui/plot/widget_texts.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QWidget>

#include "plot_test_widgets.h"

namespace {

TEST(WidgetTexts, LabelsAreSizedToTheirText)
{
    QWidget window;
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

TEST(WidgetTexts, CheckBoxWithItsBoxOnTheRightKeepsItsRightEdge)
{
    QWidget window;
    QCheckBox right_to_left(QStringLiteral(".Out"), &window);
    right_to_left.setLayoutDirection(Qt::RightToLeft);
    right_to_left.setGeometry(1044, 92, 69, 26);
    QCheckBox left_to_right(QStringLiteral("En"), &window);
    left_to_right.setGeometry(986, 13, 50, 24);

    set_check_box_text(&right_to_left, QStringLiteral("Out. change"));
    EXPECT_EQ(right_to_left.geometry().right(), 1044 + 69 - 1);
    EXPECT_GE(right_to_left.width(), right_to_left.sizeHint().width());
    EXPECT_EQ(right_to_left.height(), 26);

    set_check_box_text(&left_to_right, QStringLiteral("中文"));
    EXPECT_EQ(left_to_right.pos(), QPoint(986, 13));
    EXPECT_EQ(left_to_right.width(), left_to_right.sizeHint().width());
}

TEST(WidgetTexts, TextColour)
{
    QLabel label;
    set_text_colour(&label, QColor(34, 139, 34));
    EXPECT_EQ(text_colour(label), QColor(34, 139, 34));
}

}  // namespace
