/*
 * Checks the texts that number boxes receive, with the locale passed in explicitly so that the
 * machine's own settings cannot change a result. The first test goes through fields and expected
 * decimals in a table, the second changes only the locale, and the third covers the corrected
 * diameter.
 */
#include "ui/format/box_texts.h"

#include <gtest/gtest.h>

#include <QLocale>

using dc::format::corrected_diameter_text;
using dc::format::loaded_box_text;

using dc::model::Field;
using dc::model::field_info;

namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);

// The loaded value reaches a two-decimal box rounded to what it shows, every other box
// with fifteen decimals (and so with up to 15 significant digits).
TEST(LoadedBoxText, TwoDecimalsForTheTwoDecimalBoxesFifteenForTheOthers)
{
    const struct {
        Field field;
        const char* text;
    } cases[] = {
        {Field::D_Ext, "12.35"},
        {Field::D_Int, "12.35"},
        {Field::Weigth, "12.35"},
        {Field::Density, "12.35"},
        {Field::Speed_Max, "12.345678901234600"},
        {Field::D_Int_Err, "12.345678901234600"},
        {Field::Speed_Max_Err, "12.345678901234600"},
        {Field::Power_Q_Max_Err, "12.345678901234600"},
        {Field::P_Factor, "12.345678901234600"},
        {Field::I_Factor, "12.345678901234600"},
        {Field::D_Factor, "12.345678901234600"},
    };
    for (const auto& c : cases) {
        // The value has 17 significant digits. Fifteen of them survive as 12.3456789012346, and
        // two zeros fill the text up to fifteen decimals. The field's name is printed on a
        // mismatch, since the loop hides which row failed.
        EXPECT_EQ(loaded_box_text(c.field, 12.345678901234567, english), QString::fromLatin1(c.text))
            << field_info(c.field).name;
    }
}

TEST(LoadedBoxText, FollowsTheLocaleItIsGiven)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(loaded_box_text(Field::D_Ext, 3.6, german), QStringLiteral("3,60"));
    EXPECT_EQ(loaded_box_text(Field::Speed_Max, -2.5, german), QStringLiteral("-2,500000000000000"));
    EXPECT_EQ(loaded_box_text(Field::D_Ext, 3.6, QLocale::c()), QStringLiteral("3.60"));
}

TEST(CorrectedDiameterText, TwoDecimals)
{
    EXPECT_EQ(corrected_diameter_text(5 + 0.01, english), QStringLiteral("5.01"));
    // The double nearest to 2.005 lies slightly below it, so rounding the binary value would give
    // 2.00. The expected 2.01 needs rounding from the decimal digits.
    EXPECT_EQ(corrected_diameter_text(2.005, english), QStringLiteral("2.01"));
}

}  // namespace
