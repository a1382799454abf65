#include "ui/window/plot_surface.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

PlotSurface::PlotSurface(QWidget* parent) : QFrame(parent), tile_(QStringLiteral(":/pictureBox2.BackgroundImage"))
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

void PlotSurface::mousePressEvent(QMouseEvent* event)
{
    emit mouseDown(event->button(), insideBorder(event->position()));
}

void PlotSurface::mouseMoveEvent(QMouseEvent* event)
{
    emit mouseMoved(insideBorder(event->position()));
}

void PlotSurface::wheelEvent(QWheelEvent* event)
{
    emit wheelTurned(event->angleDelta().y(), insideBorder(event->position()));
    event->accept();
}
