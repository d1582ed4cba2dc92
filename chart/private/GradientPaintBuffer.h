#pragma once

#include <qcustomplot.h>

#include <QColor>
#include <QPixmap>

// QCustomPlot's paint buffer on a vertical gradient: every redraw starts from
// a copy of the gradient (rendered once per size) where the plain buffer is
// filled transparent and the gradient laid under it at each paint. The buffer
// stays opaque, so putting it on the widget is one plain copy.
class GradientPaintBuffer : public QCPPaintBufferPixmap {
public:
    GradientPaintBuffer(const QSize& size, double devicePixelRatio, QColor top, QColor bottom);

    // The redraw's start: the gradient, whatever the colour asked for.
    void clear(const QColor& color) override;

protected:
    void reallocateBuffer() override;

private:
    void RenderGround();

    QColor top_;
    QColor bottom_;
    QPixmap ground_;
};
