#include "chart/private/ChartPlot.h"

#include "chart/private/GradientPaintBuffer.h"

ChartPlot::ChartPlot(QColor top, QColor bottom, QWidget* parent) : QCustomPlot(parent)
{
    setBackground(Qt::NoBrush);
    // Every layer draws into this one buffer (the overlay is made logical by
    // the chart), which QCustomPlot keeps and resizes from now on.
    mPaintBuffers = {QSharedPointer<QCPAbstractPaintBuffer>(
        new GradientPaintBuffer(viewport().size(), mBufferDevicePixelRatio, top, bottom))};
}
