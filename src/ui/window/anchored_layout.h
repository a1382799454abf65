#pragma once
// Places the window's controls the way the window was designed: each control keeps
// the distance of its anchored edges to the same edges of the window, and controls
// sized to their text take the size of their text, growing away from their anchored
// edges by the rule of ui/window/control_look.h.

#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace dc::window {

// The edges of the window that a control keeps its distance to.
enum Anchor : unsigned {
    AnchorTop = Qt::TopEdge,
    AnchorBottom = Qt::BottomEdge,
    AnchorLeft = Qt::LeftEdge,
    AnchorRight = Qt::RightEdge,
    AnchorTopLeft = AnchorTop | AnchorLeft,
    AnchorTopRight = AnchorTop | AnchorRight,
    AnchorBottomLeft = AnchorBottom | AnchorLeft,
    AnchorBottomRight = AnchorBottom | AnchorRight,
    AnchorAll = AnchorTop | AnchorBottom | AnchorLeft | AnchorRight,
};

enum class Sizing { Fixed, ToText };

class AnchoredLayout {
public:
    // `design_client` is the client size at which the rectangles are given.
    explicit AnchoredLayout(QSize design_client) : design_client_(design_client) {}

    void add(QWidget* widget, QRect design_rect, unsigned anchors, Sizing sizing = Sizing::Fixed);

    // Places every control for the client size `client`.
    void apply(QSize client) const;

    // The rectangle of `design_rect` at client size `client`, given the control's own size
    // when it is sized to its text.
    static QRect place(QRect design_rect, unsigned anchors, QSize design_client, QSize client,
                       const QSize* text_size);

private:
    struct Entry {
        QWidget* widget;
        QRect design_rect;
        unsigned anchors;
        Sizing sizing;
    };
    QSize design_client_;
    std::vector<Entry> entries_;
};

}  // namespace dc::window
