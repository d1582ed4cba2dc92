#pragma once

#include "chart/TChartAxis.h"

#include <QObject>
#include <QPoint>
#include <QTimer>

#include <optional>

class QCustomPlot;
class QMouseEvent;
class QRubberBand;
class QWheelEvent;

// The chart's own mouse handling, inside the plot area:
// - a left-button drag that covers more than 16 pixels both ways zooms into
//   the dragged rectangle when it goes toward the lower right (in 8 animated
//   steps) and undoes the zoom, back to the bounds before the first zoom, in
//   any other direction;
// - a right-button drag pans both axes;
// - the wheel moves the vertical axis by 3 % of its range (up when turned
//   away from the operator).
// Every change goes to the axes' bounds, so whoever scales the axes next
// starts from what the operator left.
class ChartMouse : public QObject {
public:
    ChartMouse(QCustomPlot* plot, TChartAxis& horizontal, TChartAxis& vertical);

private:
    struct Bounds {
        double xMin, xMax, yMin, yMax;
    };

    void Press(QMouseEvent* event);
    void Move(QMouseEvent* event);
    void Release(QMouseEvent* event);
    void Wheel(QWheelEvent* event);

    void Zoom(QPoint from, QPoint to);
    void UndoZoom();
    void AnimateTo(const Bounds& target);
    void AnimationStep();
    void FinishAnimation();
    Bounds Current() const;
    void Apply(const Bounds& bounds);

    QCustomPlot* plot_;
    TChartAxis& horizontal_;
    TChartAxis& vertical_;
    QRubberBand* band_;

    bool zooming_ = false;
    QPoint zoomStart_;
    bool panning_ = false;
    QPoint panLast_;
    std::optional<Bounds> beforeZoom_;

    QTimer animation_;
    Bounds from_{};
    Bounds to_{};
    int step_ = 0;
};
