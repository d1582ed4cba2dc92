#include "chart/private/GradientPaintBuffer.h"

#include <QLinearGradient>
#include <QPainter>

GradientPaintBuffer::GradientPaintBuffer(const QSize& size, double devicePixelRatio, QColor top, QColor bottom)
    : QCPPaintBufferPixmap(size, devicePixelRatio), top_(top), bottom_(bottom)
{
    // The base's constructor made the buffer before the colours were known.
    RenderGround();
}

void GradientPaintBuffer::clear(const QColor&)
{
    // Copied into the buffer kept from the last redraw: sharing the ground
    // instead would make each redraw allocate (and fault in) a new buffer.
    QPainter painter(&mBuffer);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(0, 0, ground_);
}

void GradientPaintBuffer::reallocateBuffer()
{
    QCPPaintBufferPixmap::reallocateBuffer();
    RenderGround();
}

void GradientPaintBuffer::RenderGround()
{
    ground_ = QPixmap(mBuffer.size());
    ground_.setDevicePixelRatio(mBuffer.devicePixelRatio());
    if (ground_.isNull())
        return;
    const QRectF area(QPointF(), ground_.deviceIndependentSize());
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    gradient.setColorAt(0, top_);
    gradient.setColorAt(1, bottom_);
    QPainter painter(&ground_);
    painter.fillRect(area, gradient);
}
