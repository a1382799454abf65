/*
 * Picks one of two fixed formats from the field's box and leaves the locale's number style to
 * format_number.
 */
#include "ui/format/box_texts.h"

#include "ui/format/number_format.h"

namespace dc::format {

using dc::model::Field;
using dc::model::field_info;

namespace {
QString two_decimals() { return QStringLiteral("{0:F2}"); }
QString fifteen_decimals() { return QStringLiteral("{0:F15}"); }
}  // namespace

QString loaded_box_text(Field field, double value, const QLocale& locale)
{
    // Only exactly 2 decimals select the short format; a box with 3 would get fifteen.
    const bool shows_two_decimals = field_info(field).box->decimals == 2;
    return format_number(shows_two_decimals ? two_decimals() : fifteen_decimals(), value, locale);
}

QString corrected_diameter_text(double value, const QLocale& locale)
{
    return format_number(two_decimals(), value, locale);
}

}  // namespace dc::format
