/*
 * Keeps each control's design rectangle and computes its place from that on every apply(), not
 * from the current geometry, so repeated resizing adds up no drift. add() places nothing itself; a
 * control takes its place at the next apply().
 */
#include "ui/window/anchored_layout.h"

#include <QWidget>

#include "ui/window/control_look.h"

namespace dc::window {

void AnchoredLayout::add(QWidget* widget, QRect design_rect, unsigned anchors, Sizing sizing)
{
    entries_.push_back({widget, design_rect, anchors, sizing});
    if (sizing == Sizing::ToText) {
        // A new text sizes the control at once by the same edges (fit_to_text).
        hold_edges(widget, Qt::Edges(anchors));
    }
}

QRect AnchoredLayout::place(QRect design_rect, unsigned anchors, QSize design_client, QSize client,
                            const QSize* text_size)
{
    const int dw = client.width() - design_client.width();
    const int dh = client.height() - design_client.height();

    int left = design_rect.left();
    int right = design_rect.left() + design_rect.width();  // exclusive
    if (anchors & AnchorRight) {
        right += dw;
        // Held on the right alone, the control shifts whole; held on both sides, it stretches:
        // with dw = 100, edges 10 and 60 become 110 and 160, or 10 and 160.
        if (!(anchors & AnchorLeft)) {
            left += dw;
        }
    }
    int top = design_rect.top();
    int bottom = design_rect.top() + design_rect.height();
    if (anchors & AnchorBottom) {
        bottom += dh;
        if (!(anchors & AnchorTop)) {
            top += dh;
        }
    }
    const QRect anchored(left, top, right - left, bottom - top);
    // A text size replaces the anchored width and height, so a stretch is dropped and only the
    // held corner matters.
    return text_size != nullptr ? fitted_to_text(anchored, *text_size, Qt::Edges(anchors)) : anchored;
}

void AnchoredLayout::apply(QSize client) const
{
    for (const Entry& e : entries_) {
        QSize text_size;
        if (e.sizing == Sizing::ToText) {
            text_size = e.widget->sizeHint();
        }
        const QRect r = place(e.design_rect, e.anchors, design_client_, client,
                              e.sizing == Sizing::ToText ? &text_size : nullptr);
        if (e.widget->geometry() != r) {
            e.widget->setGeometry(r);
        }
    }
}

}  // namespace dc::window
