#include "ui/window/anchored_layout.h"

#include <QWidget>

void AnchoredLayout::add(QWidget* widget, QRect design_rect, unsigned anchors, Sizing sizing)
{
    entries_.push_back({widget, design_rect, anchors, sizing});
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
    if (text_size != nullptr) {
        // Grows away from the anchored edge: a control held only on the right keeps its
        // right edge, one held only at the bottom keeps its bottom edge.
        if ((anchors & AnchorRight) && !(anchors & AnchorLeft)) {
            left = right - text_size->width();
        } else {
            right = left + text_size->width();
        }
        if ((anchors & AnchorBottom) && !(anchors & AnchorTop)) {
            top = bottom - text_size->height();
        } else {
            bottom = top + text_size->height();
        }
    }
    return QRect(left, top, right - left, bottom - top);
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
