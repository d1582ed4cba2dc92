#include "chart/private/ChartPlot.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>

namespace {

// A layer draws itself only for QCustomPlot; a pointer to the protected
// member reaches it.
struct LayerOf : QCPLayer {
    static void Draw(QCPLayer* layer, QCPPainter* painter) { (layer->*(&LayerOf::draw))(painter); }
};

} // namespace

ChartPlot::ChartPlot(QColor top, QColor bottom, QWidget* parent) : QCustomPlot(parent), top_(top), bottom_(bottom)
{
    setBackground(Qt::NoBrush);
}

void ChartPlot::paintEvent(QPaintEvent* event)
{
    // Label pixmaps are made for the screen's pixel ratio.
    if (!qFuzzyCompare(bufferDevicePixelRatio(), devicePixelRatioF()))
        setBufferDevicePixelRatio(devicePixelRatioF());
    emit beforeReplot();
    const QRect changing = ChangingPart();
    LayOut();
    // Should the plot area move up or down, what lay above it is painted too.
    if (ChangingPart() != changing && !(QRegion(rect()) - event->region()).isEmpty())
        update();
    if ((QRegion(ChangingPart()) - event->region()).isEmpty()) {
        QCPPainter painter(this);
        Draw(&painter);
    } else {
        // Clipped to a part that cuts the plot area (where the zoom's rubber
        // band was), the line's antialiased edges come out a little
        // different from the whole drawing: the whole is drawn aside and the
        // part copied.
        const qreal ratio = devicePixelRatioF();
        QImage whole(size() * ratio, QImage::Format_RGB32);
        whole.setDevicePixelRatio(ratio);
        QCPPainter aside(&whole);
        Draw(&aside);
        aside.end();
        QPainter(this).drawImage(0, 0, whole);
    }
    emit afterReplot();
}

void ChartPlot::resizeEvent(QResizeEvent*)
{
    // The widget is painted anew after a resize; QCustomPlot's own handler
    // would also replot into a paint buffer that is never shown.
    setViewport(rect());
}

void ChartPlot::UpdateChangingPart()
{
    update(ChangingPart());
}

QRect ChartPlot::ChangingPart() const
{
    // Not laid out yet: all of it.
    const QRect area = axisRect()->rect();
    if (area.isEmpty())
        return rect();
    // A label at the top tick reaches half its height above the area.
    const int top = area.top() - QFontMetrics(yAxis->tickLabelFont()).height();
    return QRect(0, top, width(), height() - top);
}

void ChartPlot::LayOut()
{
    // The ticks are made before the plot area is placed, for the area's last
    // size: when the area moved, they are made again for the new one.
    const QRect area = axisRect()->rect();
    updateLayout();
    if (axisRect()->rect() != area)
        updateLayout();
}

void ChartPlot::Draw(QCPPainter* painter)
{
    // The gradient is copied from an image made once per size: filling it
    // row by row into the window's shared memory costs more than the copy.
    const qreal ratio = painter->device()->devicePixelRatioF();
    const QSize pixels = size() * ratio;
    if (gradient_.size() != pixels || gradient_.devicePixelRatio() != ratio) {
        gradient_ = QImage(pixels, QImage::Format_RGB32);
        gradient_.setDevicePixelRatio(ratio);
        const QRectF area(rect());
        QLinearGradient gradient(area.topLeft(), area.bottomLeft());
        gradient.setColorAt(0, top_);
        gradient.setColorAt(1, bottom_);
        QPainter(&gradient_).fillRect(area, gradient);
    }
    painter->drawImage(0, 0, gradient_);
    for (QCPLayer* layer : std::as_const(mLayers))
        LayerOf::Draw(layer, painter);
}
