/*
 * Adds points to a QCustomPlot graph and reports each change: every add and every clear calls the
 * changed callback, and an add then calls OnAfterAdd with the point's index. The x and y value
 * lists read the graph's own container, so they see each add and clear at once.
 */
#include "chart/TFastLineSeries.h"

#include <qcustomplot.h>

#include <algorithm>
#include <utility>

TFastLineSeries::TFastLineSeries(QCPGraph* graph, TChartAxis& horizAxis, TChartAxis& vertAxis,
                                 std::function<void()> changed)
    : graph_(graph),
      horizAxis_(horizAxis),
      vertAxis_(vertAxis),
      changed_(std::move(changed)),
      xValues_(*graph->data(), &QCPGraphData::key, TChartValueList::Order::Ascending),
      yValues_(*graph->data(), &QCPGraphData::value, TChartValueList::Order::None)
{
}

std::int32_t TFastLineSeries::AddPoint(double x, double y, const QString&, std::uint32_t)
{
    QCPGraphDataContainer& points = *graph_->data();
    // The index where the container's own insertion puts the point: appended
    // unless x lies below the last x, otherwise before the first larger or
    // equal x.
    std::int32_t index = points.size();
    // Example: keys 1, 3, 3, 5 with x = 3 give index 1, before both 3s; x = 5 or above is appended
    // at index 4.
    if (!points.isEmpty() && x < (points.constEnd() - 1)->key) {
        const auto at = std::lower_bound(points.constBegin(), points.constEnd(), x,
                                         [](const QCPGraphData& point, double key) { return point.key < key; });
        index = static_cast<std::int32_t>(at - points.constBegin());
    }
    points.add(QCPGraphData(x, y));
    changed_();
    if (OnAfterAdd)
        OnAfterAdd(this, index);
    return index;
}

void TFastLineSeries::ClearPoints()
{
    graph_->data()->clear();
    changed_();
}

std::int32_t TFastLineSeries::Count() const
{
    return graph_->data()->size();
}
