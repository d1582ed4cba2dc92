#pragma once

#include "chart/ChartMouse.h"
#include "chart/TChartAxis.h"
#include "chart/TFastLineSeries.h"
#include "platform/services/DisplayRate.h"

#include <QWidget>

class QCustomPlot;

// The distance chart: one line series drawn against the bottom and the left
// axis, with the settings of the window's form (title, gradient, margins,
// bevels, ticks, label format, red 3-pixel line) and the pack's mouse zoom
// and pan (see ChartMouse). Usable as a custom widget in a Designer form.
//
//   Series1 = &Chart1->Series();            // after setupUi
//   Series1->OnAfterAdd = ...;
//   Chart1->BottomAxis().SetMaximum(199.0);
//
// Every change (a point, a bound) only marks the chart for redrawing: the
// first change arms a timer and the chart is redrawn when it runs out, once
// for every change made meanwhile; the timer runs out at once (after the
// events already queued) when the last redraw is an interval (33 ms) ago,
// otherwise when the interval is over. So a stream of points is drawn at
// display rate, not per point, and a lone point shows at once. A redraw is a
// paint of the plot, drawn straight onto the window (see ChartPlot); it
// costs what the visible range costs and starts from a copy of the gradient
// rendered once per size.
class TChart : public QWidget {
    Q_OBJECT
public:
    explicit TChart(QWidget* parent = nullptr);

    TChartAxis& BottomAxis() { return bottomAxis_; }
    TChartAxis& LeftAxis() { return leftAxis_; }
    // The chart's one series; its HorizAxisObject() is BottomAxis(), its
    // VertAxisObject() LeftAxis().
    TFastLineSeries& Series() { return series_; }

    // The drawing underneath, for tests and benchmarks.
    QCustomPlot* Plot() const { return plot_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void ApplySettings();
    void MarkForRedraw();
    void PrepareReplot();
    void Redraw();
    void FitAutomaticAxes();

    QCustomPlot* plot_;
    TChartAxis bottomAxis_;
    TChartAxis leftAxis_;
    TFastLineSeries series_;
    ChartMouse mouse_;
    DisplayRate redraw_{[this] { Redraw(); }};
    bool preparing_ = false;
};
