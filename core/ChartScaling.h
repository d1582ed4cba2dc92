#pragma once

#include <array>
#include <concepts>
#include <cstdint>

// The distance chart's scaling: the x axis follows the last 200 sample
// numbers, the y axis widens at once for a new extreme and narrows again,
// from the last 200 values, when a countdown runs out. Window-free: the steps
// work on any axis with the chart axis' operations (TChartAxis in the
// window).

// The scaling state, shared with the decoder (monitor/ParseReceivedData.cpp);
// the after-add steps, the decoder and the clear button write it on the UI
// thread.

// x of the next chart point; the decoder raises it after each point it adds.
extern std::int64_t SampleIndex;
// The y values of the last 200 points, in a ring; unwritten cells hold 0.0.
extern std::array<double, 200> YRing;
// The cell the current point's y takes at the end of the after-add steps.
extern std::int32_t YRingPos;
// Countdowns of the top and the bottom bound; one at 0 makes the next point
// scan the ring. Unsigned 8-bit: a new extreme at ring cell 0 sets 255.
extern std::uint8_t MaxHold;
extern std::uint8_t MinHold;

template <typename Axis>
concept ScalableAxis = requires(Axis& axis, double value, bool automatic) {
    { axis.Minimum() } -> std::convertible_to<double>;
    { axis.Maximum() } -> std::convertible_to<double>;
    axis.SetMinimum(value);
    axis.SetMaximum(value);
    axis.SetAutomatic(automatic);
};

// Gives an axis the bounds lo to hi (lo <= hi) in the one order that no
// write can cross, whatever bounds a zoom or pan left: the maximum first when
// lo lies above the current maximum, otherwise the minimum first.
template <ScalableAxis Axis>
void SetAxisBounds(Axis& axis, double lo, double hi)
{
    if (lo > axis.Maximum()) {
        axis.SetMaximum(hi);
        axis.SetMinimum(lo);
    } else {
        axis.SetMinimum(lo);
        axis.SetMaximum(hi);
    }
}

// The after-add steps for the point just added, with y its value and largestX
// the largest x of the series (the point's own x). SampleIndex is the point's
// x here: the decoder raises it only after the add. No y-axis write below can
// cross the bounds: after the new-extreme steps minimum <= y <= maximum, and
// every later write keeps y between them.
template <ScalableAxis Axis>
void ScaleAfterAdd(double y, double largestX, Axis& xAxis, Axis& yAxis)
{
    // Scroll the x axis over the last 200 sample numbers.
    if (SampleIndex > 199) {
        xAxis.SetAutomatic(false);
        SetAxisBounds(xAxis, largestX - 199, largestX);
    }

    double MaxCandidate = y;
    double MinCandidate = y;

    // A new extreme widens the range at once; its hold runs until the ring
    // comes round to the cell before the one this y takes.
    if (y > yAxis.Maximum()) {
        yAxis.SetMaximum(y + 1);
        MaxHold = static_cast<std::uint8_t>(YRingPos - 1);
    }
    if (y < yAxis.Minimum()) {
        yAxis.SetMinimum(y - 1);
        MinHold = static_cast<std::uint8_t>(YRingPos - 1);
    }

    // A hold that ran out: find the extremes of the ring and this y, and pull
    // a bound lying more than 3 beyond its extreme back to 1 beyond it.
    if (MinHold == 0 || MaxHold == 0) {
        yAxis.SetAutomatic(false);
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(YRing.size()); ++i) {
            if (YRing[i] > MaxCandidate) {
                MaxCandidate = YRing[i];
                MaxHold = static_cast<std::uint8_t>(i);
            }
            if (YRing[i] < MinCandidate) {
                MinCandidate = YRing[i];
                MinHold = static_cast<std::uint8_t>(i);
            }
        }
        if (yAxis.Maximum() - MaxCandidate > 3)
            yAxis.SetMaximum(MaxCandidate + 1);
        if (MinCandidate - yAxis.Minimum() > 3)
            yAxis.SetMinimum(MinCandidate - 1);
    }

    // The third point puts the bottom bound on its own value.
    if (SampleIndex == 2)
        yAxis.SetMinimum(y);

    if (MaxHold > 0)
        --MaxHold;
    if (MinHold > 0)
        --MinHold;

    YRing[YRingPos] = y;
    if (++YRingPos > 199)
        YRingPos = 0;
}

// Back to the state at program start, for the clear button.
void ClearChartScaling();
