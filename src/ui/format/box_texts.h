#pragma once
// The texts that the program writes into a parameter's spin box, as the operator would
// type them: the box parses them in the same locale.

#include <QLocale>
#include <QString>

#include "model/parameter_fields.h"

namespace dc::format {

// A value of `field` that the settings load writes into its box: "{0:F2}" for the boxes
// with two decimals (the diameters, Weigth and Density), so that the box takes the value
// rounded to what it shows; "{0:F15}" for the others, so that it takes the stored value
// to 15 significant digits. `field` must be one that has a box.
QString loaded_box_text(dc::model::Field field, double value, const QLocale& locale);

// The value that the gap rule gave a diameter, written back into the diameter's box.
QString corrected_diameter_text(double value, const QLocale& locale);

}  // namespace dc::format
