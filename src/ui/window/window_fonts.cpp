#include "ui/window/window_fonts.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QStringList>

#include <cmath>

namespace dc::window {

namespace {
// The Chinese face comes last: the Latin faces have no Han glyphs, and the system's own
// fallback might otherwise pick a face without them or none at all.
const char* const chinese_face = "WenQuanYi Micro Hei";

struct Substitute {
    const char* wanted;
    const char* stand_in;
    // The advance width of every glyph of a monospaced design face, in em; 0 where the
    // stand-in shares the design face's metrics or the face is proportional.
    double design_advance_em;
};

// Liberation Sans and Liberation Sans Narrow share the metrics of Arial and Arial Narrow;
// Microsoft Sans Serif is close to Arial; Liberation Mono is the monospaced face nearest
// to Consolas, but wider (1229 against 1126 units of 2048 to the em).
constexpr Substitute substitutes[] = {
    {"Arial Narrow", "Liberation Sans Narrow", 0},
    {"Arial", "Liberation Sans", 0},
    {"Microsoft Sans Serif", "Liberation Sans", 0},
    {"Consolas", "Liberation Mono", 1126.0 / 2048.0},
};

const Substitute* substitute_for(const QString& family)
{
    for (const Substitute& s : substitutes) {
        if (family == QLatin1String(s.wanted)) {
            return &s;
        }
    }
    return nullptr;
}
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

    const Substitute* s = substitute_for(font.family());
    const QFontInfo shown(font);
    if (s == nullptr || s->design_advance_em == 0 || shown.family() == font.family()) {
        return font;  // the design face itself, or a stand-in of the same metrics
    }
    // The design face's text renderer lays glyphs out on whole pixels: 10 pixels a glyph
    // at 14.25 pt, 15 at 20.25 pt on the standard 96 dpi.
    const double design_advance = std::round(s->design_advance_em * shown.pixelSize());
    const double stand_in_advance = QFontMetricsF(font).horizontalAdvance(QLatin1Char('0'));
    if (design_advance > 0 && stand_in_advance > 0) {
        font.setStretch(static_cast<int>(std::lround(100 * design_advance / stand_in_advance)));
    }
    return font;
}

}  // namespace dc::window
