#pragma once
// The plot surface pictureBox2: a sunken frame whose inside shows the background tile
// repeated over its whole area and, on top of it, the picture of the redraw pass at
// the top-left corner without scaling. Mouse positions are reported from the top-left
// corner of the area inside the border.

#include <QFrame>
#include <QImage>
#include <QPixmap>

namespace dc::window {

class PlotSurface : public QFrame {
    Q_OBJECT
public:
    explicit PlotSurface(QWidget* parent = nullptr);

    // Shows `image` (transparent pixels let the tile show) from now on.
    void setImage(QImage image);
    const QImage& image() const { return image_; }

signals:
    void mouseDown(Qt::MouseButton button, QPoint position);
    void mouseMoved(QPoint position);
    void wheelTurned(int delta, QPoint position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QPoint insideBorder(QPointF widget_position) const;

    QPixmap tile_;
    QImage image_;
};

}  // namespace dc::window
