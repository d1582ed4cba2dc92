#pragma once

#include <qcustomplot.h>

#include <QColor>

// The chart's QCustomPlot, drawn onto a vertical gradient from top to bottom
// that lies in its paint buffer (see GradientPaintBuffer): nothing is filled
// or laid under the buffer at a paint.
class ChartPlot : public QCustomPlot {
public:
    ChartPlot(QColor top, QColor bottom, QWidget* parent);
};
