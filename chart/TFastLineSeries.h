#pragma once

#include "chart/TChartAxis.h"
#include "chart/TChartValueList.h"

#include <QString>

#include <cstdint>
#include <functional>

class QCPGraph;

// The colour value that stands for the series' own colour.
inline constexpr std::uint32_t clTeeColor = 0x20000000;

// The chart's line series: points held in ascending x order for the whole
// run, drawn as one line in the series' colour. TChart makes it; the window
// takes it as Series1 = &Chart1->Series().
class TFastLineSeries {
public:
    // Runs inside AddPoint, once per added point, before the chart is redrawn;
    // an exception from it leaves AddPoint (the point stays added).
    std::function<void(TFastLineSeries* Sender, std::int32_t ValueIndex)> OnAfterAdd;

    TFastLineSeries(QCPGraph* graph, TChartAxis& horizAxis, TChartAxis& vertAxis, std::function<void()> changed);
    TFastLineSeries(const TFastLineSeries&) = delete;
    TFastLineSeries& operator=(const TFastLineSeries&) = delete;

    // Inserts the point where the ascending x order puts it, marks the chart
    // for redrawing, calls OnAfterAdd with the point's index and returns the
    // index. Labels are never shown (no marks) and a fast line is drawn in the
    // series' colour alone, so neither the label nor the colour (normally
    // clTeeColor) is kept.
    std::int32_t AddPoint(double x, double y, const QString& label, std::uint32_t colour);
    // Removes every point and marks the chart for redrawing.
    void ClearPoints();
    std::int32_t Count() const;

    const TChartValueList& XValues() const { return xValues_; }
    const TChartValueList& YValues() const { return yValues_; }
    TChartAxis& HorizAxisObject() const { return horizAxis_; }
    TChartAxis& VertAxisObject() const { return vertAxis_; }

private:
    QCPGraph* graph_;
    TChartAxis& horizAxis_;
    TChartAxis& vertAxis_;
    std::function<void()> changed_;
    TChartValueList xValues_;
    TChartValueList yValues_;
};
