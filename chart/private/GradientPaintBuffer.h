#pragma once

#include <qcustomplot.h>

#include <QColor>

// QCustomPlot's paint buffer on a vertical gradient: every redraw starts by
// filling the buffer with the gradient where the plain buffer is filled
// transparent and a gradient pixmap laid under it at each paint. The buffer
// stays opaque, so putting it on the widget is one plain copy.
class GradientPaintBuffer : public QCPPaintBufferPixmap {
public:
    GradientPaintBuffer(const QSize& size, double devicePixelRatio, QColor top, QColor bottom);

    // The redraw's start: the gradient, whatever the colour asked for.
    void clear(const QColor& color) override;

private:
    QColor top_;
    QColor bottom_;
};
