/*
 * Setters store only a value that differs from the one held and then notify through Changed, so
 * equal writes cause no redraw.
 */
#include "chart/TChartAxis.h"

#include "chart/AxisException.h"

void TChartAxis::SetAutomatic(bool automatic)
{
    if (automatic == automatic_)
        return;
    automatic_ = automatic;
    Changed();
}

void TChartAxis::SetMinimum(double value)
{
    // The check comes before any store, so a throw leaves the axis unchanged; a value equal to the
    // maximum passes.
    if (value > maximum_)
        throw AxisException("Axis minimum value must be less than or equal to its maximum");
    if (value == minimum_)
        return;
    minimum_ = value;
    Changed();
}

void TChartAxis::SetMaximum(double value)
{
    if (value < minimum_)
        throw AxisException("Axis maximum value must be greater than or equal to its minimum");
    if (value == maximum_)
        return;
    maximum_ = value;
    Changed();
}

void TChartAxis::SetBounds(double minimum, double maximum)
{
    // No order check: callers keep minimum <= maximum, and ChartMouse sorts them in Apply.
    if (minimum == minimum_ && maximum == maximum_)
        return;
    minimum_ = minimum;
    maximum_ = maximum;
    Changed();
}

void TChartAxis::Changed()
{
    if (onChange_)
        onChange_();
}
