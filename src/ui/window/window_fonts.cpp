#include "ui/window/window_fonts.h"

#include <QStringList>

namespace {
// The Chinese face comes last: the Latin faces have no Han glyphs, and the system's own
// fallback might otherwise pick a face without them or none at all.
const char* const chinese_face = "WenQuanYi Micro Hei";

struct Substitute {
    const char* wanted;
    const char* stand_in;
};

// Liberation Sans and Liberation Sans Narrow share the metrics of Arial and Arial Narrow;
// Microsoft Sans Serif is close to Arial; Liberation Mono is the monospaced face nearest
// to Consolas.
constexpr Substitute substitutes[] = {
    {"Arial Narrow", "Liberation Sans Narrow"},
    {"Arial", "Liberation Sans"},
    {"Microsoft Sans Serif", "Liberation Sans"},
    {"Consolas", "Liberation Mono"},
};
}  // namespace

void install_font_substitutes()
{
    for (const Substitute& s : substitutes) {
        QFont::insertSubstitutions(QString::fromLatin1(s.wanted),
                                   {QString::fromLatin1(s.stand_in), QString::fromLatin1(chinese_face)});
    }
}

QFont window_font(const char* family, double point_size, bool bold)
{
    QFont font(QString::fromLatin1(family));
    font.setPointSizeF(point_size);
    font.setBold(bold);
    return font;
}
