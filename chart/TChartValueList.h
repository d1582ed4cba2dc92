#pragma once

#include <cstdint>

// QCustomPlot's names for a graph's points, declared as it declares them so
// that its header stays inside chart/.
class QCPGraphData;
template <class DataType>
class QCPDataContainer;
using QCPGraphDataContainer = QCPDataContainer<QCPGraphData>;

// The x or the y values of a series, read in place from the points that the
// drawing holds (no second copy of a series that may hold millions of points).
class TChartValueList {
public:
    enum class Order { Ascending, None };

    TChartValueList(const QCPGraphDataContainer& points, double QCPGraphData::*field, Order order);

    std::int32_t Count() const;
    // index from 0 to Count() - 1.
    double operator[](std::int32_t index) const;
    // The last value (0 for an empty list).
    double LastValue() const;
    // The largest value (0 for an empty list); the last one of an ascending list.
    double LargestValue() const;

private:
    const QCPGraphDataContainer& points_;
    double QCPGraphData::*field_;
    Order order_;
};
