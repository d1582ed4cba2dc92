#pragma once

#include <qcustomplot.h>

#include <QColor>
#include <QImage>

class QPaintEvent;

// The chart's QCustomPlot, drawn straight onto the widget at every paint: a
// vertical gradient from top to bottom, then the layers, with no paint
// buffer to draw into and copy in between. A paint is the chart's redraw, so it
// announces itself with beforeReplot and afterReplot as a replot does, and
// whoever prepares a replot prepares every paint. replot() still works: it
// ends in a paint like any other change.
class ChartPlot : public QCustomPlot {
public:
    ChartPlot(QColor top, QColor bottom, QWidget* parent);

    // Paints again what a change of the bounds or the points can change:
    // everything from the top of the left axis' labels down. The title and
    // the gradient above stay as painted.
    void UpdateChangingPart();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect ChangingPart() const;
    void LayOut();
    void Draw(QCPPainter* painter);

    QColor top_;
    QColor bottom_;
    QImage gradient_;
};
