#include "chart/private/GradientPaintBuffer.h"

#include <QLinearGradient>
#include <QPainter>

GradientPaintBuffer::GradientPaintBuffer(const QSize& size, double devicePixelRatio, QColor top, QColor bottom)
    : QCPPaintBufferPixmap(size, devicePixelRatio), top_(top), bottom_(bottom)
{
}

void GradientPaintBuffer::clear(const QColor&)
{
    if (mBuffer.isNull())
        return;
    // A vertical gradient is filled one colour a row, which only writes the
    // buffer: cheaper than copying a pixmap of it, which reads as much again.
    const QRectF area(QPointF(), mBuffer.deviceIndependentSize());
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, top_);
    gradient.setColorAt(1, bottom_);
    QPainter painter(&mBuffer);
    painter.fillRect(area, gradient);
}
