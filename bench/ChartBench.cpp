// Chart figures: one redraw holding 10^4, 10^6 and 10^7 points with the last
// 200 shown (should stay flat across sizes), and the after-add scaling per
// point.
#include "chart/TChart.h"
#include "core/ChartScaling.h"

#include <benchmark/benchmark.h>
#include <qcustomplot.h>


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
        chart.Plot()->replot(QCustomPlot::rpImmediateRefresh);
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_ChartRedraw)->Arg(10'000)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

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
