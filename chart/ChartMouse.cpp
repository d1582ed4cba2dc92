/*
 * Turns the plot's mouse signals into changes of the two axes' bounds. Press, Move and Release
 * keep the drag state: a left drag shows a rubber band and on release zooms or undoes the zoom,
 * while a right drag pans at every move. Zoom and undo run on a 15 ms timer that steps the bounds
 * toward a target, and any new press or wheel turn first jumps to that target. Every bound change
 * goes through Apply.
 */
#include "chart/ChartMouse.h"

#include <qcustomplot.h>

#include <QMouseEvent>
#include <QRubberBand>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kZoomMinimumPixels = 16;
constexpr int kZoomSteps = 8;
constexpr int kZoomStepMilliseconds = 15;
constexpr double kWheelShare = 0.03;

} // namespace

ChartMouse::ChartMouse(QCustomPlot* plot, TChartAxis& horizontal, TChartAxis& vertical)
    : plot_(plot), horizontal_(horizontal), vertical_(vertical), band_(new QRubberBand(QRubberBand::Rectangle, plot))
{
    connect(plot_, &QCustomPlot::mousePress, this, &ChartMouse::Press);
    connect(plot_, &QCustomPlot::mouseMove, this, &ChartMouse::Move);
    connect(plot_, &QCustomPlot::mouseRelease, this, &ChartMouse::Release);
    connect(plot_, &QCustomPlot::mouseWheel, this, &ChartMouse::Wheel);
    animation_.setInterval(kZoomStepMilliseconds);
    connect(&animation_, &QTimer::timeout, this, &ChartMouse::AnimationStep);
}

void ChartMouse::Press(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // Presses outside the axis rectangle, on the title or margins, start no drag.
    if (!plot_->axisRect()->rect().contains(pos))
        return;
    // A zoom still animating is completed first, so the new drag starts from its final bounds, not
    // from a midway step.
    FinishAnimation();
    if (event->button() == Qt::LeftButton) {
        zooming_ = true;
        zoomStart_ = pos;
        band_->setGeometry(QRect(pos, QSize()));
        band_->show();
    } else if (event->button() == Qt::RightButton) {
        panning_ = true;
        panLast_ = pos;
    }
}

void ChartMouse::Move(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (zooming_)
        band_->setGeometry(QRect(zoomStart_, pos).normalized());
    if (panning_) {
        // Pixel differences keep their meaning between redraws: a pan moves
        // the range, it does not rescale it.
        const double dx = plot_->xAxis->pixelToCoord(panLast_.x()) - plot_->xAxis->pixelToCoord(pos.x());
        // Dragging right or up gives negative deltas, so the range moves the other way and the
        // curve follows the mouse.
        const double dy = plot_->yAxis->pixelToCoord(panLast_.y()) - plot_->yAxis->pixelToCoord(pos.y());
        Bounds bounds = Current();
        Apply({bounds.xMin + dx, bounds.xMax + dx, bounds.yMin + dy, bounds.yMax + dy});
        panLast_ = pos;
    }
}

void ChartMouse::Release(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && zooming_) {
        zooming_ = false;
        band_->hide();
        const int dx = pos.x() - zoomStart_.x();
        const int dy = pos.y() - zoomStart_.y();
        // Example: 20 pixels right and 10 down does nothing; 30 right and 25 down zooms; 30 left
        // and 25 down undoes.
        if (std::abs(dx) > kZoomMinimumPixels && std::abs(dy) > kZoomMinimumPixels) {
            if (dx > 0 && dy > 0)
                Zoom(zoomStart_, pos);
            else
                UndoZoom();
        }
    } else if (event->button() == Qt::RightButton) {
        panning_ = false;
    }
}

void ChartMouse::Wheel(QWheelEvent* event)
{
    const int turn = event->angleDelta().y();
    if (turn == 0)
        return;
    FinishAnimation();
    // Example: with bounds 0 to 1000, a turn away raises both bounds by 30; the wheel delta only
    // gives the sign.
    const double shift = (vertical_.Maximum() - vertical_.Minimum()) * kWheelShare * (turn > 0 ? 1 : -1);
    Bounds bounds = Current();
    Apply({bounds.xMin, bounds.xMax, bounds.yMin + shift, bounds.yMax + shift});
}

void ChartMouse::Zoom(QPoint from, QPoint to)
{
    // Only the first of several zooms records bounds, so one undo returns to the view before all
    // of them.
    if (!beforeZoom_)
        beforeZoom_ = Current();
    // Screen y grows downward, so the lower pixel, to.y, gives the vertical minimum.
    AnimateTo({plot_->xAxis->pixelToCoord(from.x()), plot_->xAxis->pixelToCoord(to.x()),
               plot_->yAxis->pixelToCoord(to.y()), plot_->yAxis->pixelToCoord(from.y())});
}

void ChartMouse::UndoZoom()
{
    if (!beforeZoom_)
        return;
    AnimateTo(*beforeZoom_);
    // Cleared so a later zoom records its start again and a second undo does nothing.
    beforeZoom_.reset();
}

void ChartMouse::AnimateTo(const Bounds& target)
{
    from_ = Current();
    to_ = target;
    step_ = 0;
    animation_.start();
}

void ChartMouse::AnimationStep()
{
    // Steps 1 to 7 interpolate, and the eighth lands exactly on the target through
    // FinishAnimation, about 120 ms in all; step 4 gives t = 0.5, halfway.
    if (++step_ >= kZoomSteps) {
        FinishAnimation();
        return;
    }
    const double t = static_cast<double>(step_) / kZoomSteps;
    const auto mix = [t](double a, double b) { return a + (b - a) * t; };
    Apply({mix(from_.xMin, to_.xMin), mix(from_.xMax, to_.xMax), mix(from_.yMin, to_.yMin), mix(from_.yMax, to_.yMax)});
}

void ChartMouse::FinishAnimation()
{
    // With no animation running this does nothing, so Press and Wheel can call it without
    // reapplying a stale target.
    if (!animation_.isActive())
        return;
    animation_.stop();
    Apply(to_);
}

ChartMouse::Bounds ChartMouse::Current() const
{
    return {horizontal_.Minimum(), horizontal_.Maximum(), vertical_.Minimum(), vertical_.Maximum()};
}

void ChartMouse::Apply(const Bounds& bounds)
{
    // Rounding in the steps above must never leave a minimum above its maximum.
    horizontal_.SetBounds(std::min(bounds.xMin, bounds.xMax), std::max(bounds.xMin, bounds.xMax));
    vertical_.SetBounds(std::min(bounds.yMin, bounds.yMax), std::max(bounds.yMin, bounds.yMax));
    // What the operator does shows at once, each animation step included.
    plot_->update();
}
