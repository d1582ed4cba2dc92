// Chart figures: one redraw (a paint of the whole plot) holding 10^4, 10^6
// and 10^7 points with the last 200 shown (should stay flat across sizes); a
// redraw as the window makes it while points arrive (the bottom axis scrolls
// with every point, the chart's timer asks for a paint of what changes and the
// paint draws it on the screen); and the after-add
// scaling per point. On an X display (QT_QPA_PLATFORM=xcb) the redraws cost
// what they cost an operator; the X server's own share is not counted.
#include "chart/TChart.h"
#include "core/ChartScaling.h"

#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <cmath>
#include <vector>

namespace {

// A distance signal in y units: a slow swing with a little noise.
double Signal(std::int64_t i)
{
    return 150.0 + 50.0 * std::sin(static_cast<double>(i) / 40.0) + static_cast<double>((i * 7919) % 13) * 0.1;
}

void BM_ChartRedraw(benchmark::State& state)
{
    const std::int64_t points = state.range(0);
    TChart chart;
    chart.resize(953, 337);
    chart.show();
    TFastLineSeries& series = chart.Series();
    for (std::int64_t i = 0; i < points; ++i)
        series.AddPoint(static_cast<double>(i), Signal(i), QString(), clTeeColor);
    chart.LeftAxis().SetMaximum(210);
    chart.LeftAxis().SetMinimum(90);
    chart.BottomAxis().SetMaximum(static_cast<double>(points - 1));
    chart.BottomAxis().SetMinimum(static_cast<double>(points - 200));
    QCoreApplication::processEvents();

    for (auto _ : state)
        chart.Plot()->repaint();
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_ChartRedraw)->Arg(10'000)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

// Notes that a widget was painted.
class PaintSeen : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// One point, then the event loop until the chart has been redrawn and painted:
// the CPU time per iteration is what a point costs the chart at the sensor's
// rate, where every point gets its own redraw. The chart's timer paces the
// redraws (about 30 a second), so the wall time is mostly waiting.
void BM_ChartScrollRedraw(benchmark::State& state)
{
    ClearChartScaling();
    TChart chart;
    chart.resize(953, 337);
    TFastLineSeries& series = chart.Series();
    series.OnAfterAdd = [](TFastLineSeries* sender, std::int32_t) {
        ScaleAfterAdd(sender->YValues().LastValue(), sender->XValues().LargestValue(), sender->HorizAxisObject(),
                      sender->VertAxisObject());
    };
    const auto add = [&] {
        series.AddPoint(static_cast<double>(SampleIndex), Signal(SampleIndex), QString(), clTeeColor);
        ++SampleIndex;
    };
    for (int i = 0; i < 1000; ++i)
        add();
    PaintSeen seen;
    chart.Plot()->installEventFilter(&seen);
    chart.show();
    while (!seen.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    for (auto _ : state) {
        add();
        seen.painted = false;
        while (!seen.painted)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChartScrollRedraw)->Iterations(300)->Unit(benchmark::kMicrosecond);

// The after-add steps alone. A constant signal scans the ring at every point
// (the worst case); the swinging one mostly does not.
void BM_ScaleAfterAdd(benchmark::State& state)
{
    const bool constant = state.range(0) == 0;
    ClearChartScaling();
    TChartAxis xAxis;
    TChartAxis yAxis;
    xAxis.SetAutomatic(false);
    yAxis.SetAutomatic(false);
    SetAxisBounds(xAxis, 0, 199);
    for (auto _ : state) {
        const double y = constant ? 250.0 : Signal(SampleIndex);
        ScaleAfterAdd(y, static_cast<double>(SampleIndex), xAxis, yAxis);
        ++SampleIndex;
    }
    benchmark::DoNotOptimize(yAxis.Maximum());
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(constant ? "constant (scan every point)" : "swinging");
}
BENCHMARK(BM_ScaleAfterAdd)->Arg(0)->Arg(1);

// A point as the decoder adds it: AddPoint with the scaling inside it.
void BM_AddPointWithScaling(benchmark::State& state)
{
    ClearChartScaling();
    TChart chart;
    TFastLineSeries& series = chart.Series();
    series.OnAfterAdd = [](TFastLineSeries* sender, std::int32_t) {
        ScaleAfterAdd(sender->YValues().LastValue(), sender->XValues().LargestValue(), sender->HorizAxisObject(),
                      sender->VertAxisObject());
    };
    for (auto _ : state) {
        series.AddPoint(static_cast<double>(SampleIndex), Signal(SampleIndex), QString(), clTeeColor);
        ++SampleIndex;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddPointWithScaling);

} // namespace
