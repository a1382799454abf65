#include "ui/window/plot_surface.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace dc::window {

PlotSurface::PlotSurface(QWidget* parent)
    : QFrame(parent), tile_(QStringLiteral(":/pictureBox2.BackgroundImage"))
{
    // A two-pixel sunken three-dimensional border.
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    // Cursor moves are reported without a button held, for the cursor readout.
    setMouseTracking(true);
}

void PlotSurface::setImage(QImage image)
{
    image_ = std::move(image);
    update();
}

void PlotSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect inside = contentsRect();
    painter.setBrushOrigin(inside.topLeft());
    painter.fillRect(inside, QBrush(tile_));
    if (!image_.isNull()) {
        painter.setClipRect(inside);
        painter.drawImage(inside.topLeft(), image_);
        painter.setClipping(false);
    }
    drawFrame(&painter);
}

QPoint PlotSurface::insideBorder(QPointF widget_position) const
{
    return widget_position.toPoint() - contentsRect().topLeft();
}

// The border is not part of the plot: a press on it is not the plot's. While a button is
// held, moves are reported wherever the cursor goes, beyond the plot's edges as well.
void PlotSurface::mousePressEvent(QMouseEvent* event)
{
    if (contentsRect().contains(event->position().toPoint())) {
        emit mouseDown(event->button(), insideBorder(event->position()));
    }
}

void PlotSurface::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() != Qt::NoButton || contentsRect().contains(event->position().toPoint())) {
        emit mouseMoved(insideBorder(event->position()));
    }
}

void PlotSurface::wheelEvent(QWheelEvent* event)
{
    emit wheelTurned(event->angleDelta().y(), insideBorder(event->position()));
    event->accept();
}

}  // namespace dc::window
