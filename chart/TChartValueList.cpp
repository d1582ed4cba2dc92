/*
 * Reads one double member of each graph point, picked by a member pointer, straight from the
 * referenced container, which must outlive the list; an empty container gives 0 from both value
 * queries.
 */
#include "chart/TChartValueList.h"

#include <qcustomplot.h>

#include <algorithm>

TChartValueList::TChartValueList(const QCPGraphDataContainer& points, double QCPGraphData::*field, Order order)
    : points_(points), field_(field), order_(order)
{
}

std::int32_t TChartValueList::Count() const
{
    return points_.size();
}

double TChartValueList::operator[](std::int32_t index) const
{
    return (*points_.at(index)).*field_;
}

double TChartValueList::LastValue() const
{
    return points_.isEmpty() ? 0.0 : (*(points_.constEnd() - 1)).*field_;
}

double TChartValueList::LargestValue() const
{
    if (points_.isEmpty())
        return 0.0;
    // Trusts the order given at construction and skips the scan.
    if (order_ == Order::Ascending)
        return LastValue();
    const auto largest = std::max_element(points_.constBegin(), points_.constEnd(),
                                          [this](const QCPGraphData& a, const QCPGraphData& b) { return a.*field_ < b.*field_; });
    return (*largest).*field_;
}
