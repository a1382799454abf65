#pragma once
// How a control of the window shows its text: its text colour, and the size of a control
// sized to its text. One rule each, used where the window builds its controls and where
// the redraw pass writes new texts.

#include <QColor>
#include <QPalette>
#include <QRect>
#include <QSize>
#include <QVariant>
#include <QWidget>

namespace dc::window {

// The colour of the text in the enabled look, for every kind of control (labels and check
// boxes draw their text in WindowText, text fields in Text, buttons in ButtonText). A
// disabled control keeps the style's grey, so that the export button shows when it is off.
inline void set_text_colour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, colour);
        palette.setColor(group, QPalette::Text, colour);
        palette.setColor(group, QPalette::ButtonText, colour);
    }
    widget->setPalette(palette);
}

// A control sized to its text takes the size of its text and grows and shrinks away from
// the edges by which it is held: one held on the right only keeps its right edge, one held
// at the bottom only its bottom edge; otherwise its top-left corner stays.
inline bool keeps_right_edge(Qt::Edges held) { return (held & Qt::RightEdge) && !(held & Qt::LeftEdge); }
inline bool keeps_bottom_edge(Qt::Edges held) { return (held & Qt::BottomEdge) && !(held & Qt::TopEdge); }

inline QRect fitted_to_text(QRect place, QSize text, Qt::Edges held)
{
    const int left = keeps_right_edge(held) ? place.right() + 1 - text.width() : place.left();
    const int top = keeps_bottom_edge(held) ? place.bottom() + 1 - text.height() : place.top();
    return QRect(QPoint(left, top), text);
}

namespace control_look_detail {
inline const char* const held_edges_property = "held_edges";
}

// Records the edges by which `widget` is held, for fit_to_text(); the window's layout sets
// them for every control it sizes to its text.
inline void hold_edges(QWidget* widget, Qt::Edges edges)
{
    widget->setProperty(control_look_detail::held_edges_property, static_cast<int>(edges));
}

inline Qt::Edges held_edges(const QWidget* widget)
{
    const QVariant edges = widget->property(control_look_detail::held_edges_property);
    return edges.isValid() ? Qt::Edges(edges.toInt()) : Qt::Edges(Qt::TopEdge | Qt::LeftEdge);
}

// Sizes `widget` to its text at once, from where it stands.
inline void fit_to_text(QWidget* widget)
{
    const Qt::Edges held = held_edges(widget);
    const QSize text = widget->sizeHint();
    if (!keeps_right_edge(held) && !keeps_bottom_edge(held)) {
        // Only the size changes, and the place is not read: a floating label may stand
        // anywhere the cursor readout put it, even where no rectangle around it can be formed.
        widget->resize(text);
        return;
    }
    const QRect fitted = fitted_to_text(widget->geometry(), text, held);
    if (fitted != widget->geometry()) {
        widget->setGeometry(fitted);
    }
}

}  // namespace dc::window
