#pragma once

#include <functional>
#include <utility>

// One axis of the chart: the bounds it shows and whether it fits them to the
// series by itself. Plain C++, so code that scales an axis can be tested
// without a window.
//
// The axis keeps its own bounds; a range of width 0 is legal here even though
// the drawing needs a tiny non-zero width (TChart takes care of that).
class TChartAxis {
public:
    // A standalone axis with the pack's defaults: automatic, 0 to 0.
    TChartAxis() = default;

    bool Automatic() const { return automatic_; }
    // false: the axis shows exactly Minimum() to Maximum(). true: each redraw
    // fits the bounds to the series' points.
    void SetAutomatic(bool automatic);

    double Minimum() const { return minimum_; }
    double Maximum() const { return maximum_; }
    // A minimum above the current maximum (or a maximum below the current
    // minimum) throws AxisException and changes nothing; the current value
    // changes nothing; anything else is stored and marks the chart for
    // redrawing.
    void SetMinimum(double value);
    void SetMaximum(double value);

private:
    friend class TChart;
    friend class ChartMouse;

    // Called after every change; the chart marks itself for redrawing.
    void SetOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }
    // Both bounds at once, for the chart's own zoom, pan and fitting
    // (minimum <= maximum).
    void SetBounds(double minimum, double maximum);
    void Changed();

    std::function<void()> onChange_;
    bool automatic_ = true;
    double minimum_ = 0.0;
    double maximum_ = 0.0;
};
