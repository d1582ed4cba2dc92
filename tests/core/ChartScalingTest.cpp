/*
 * Drives the chart's automatic scaling against two recording axes. ScaleAfterAdd works on the
 * shared SampleIndex, YRing, YRingPos, MaxHold and MinHold. SetAxisBounds writes a minimum and
 * maximum in an order the axis does not refuse. The fixture clears the scaling state, makes both
 * axes manual and sets x to 0 to 199. Each Add passes the next sample number as x, raises
 * SampleIndex, and reports whether the y axis's Automatic was written, which marks a scan of the
 * 200-cell ring. Tables then check the bounds and holds after first points, steady signals,
 * spikes, hand-built states, the x scroll from point 200, panned axes and clears.
 */
#include "chart/TChartAxis.h"
#include "core/ChartScaling.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// An axis as the scaling sees it: the chart's own axis (bounds and its
// refusal rule) and a count of the writes to Automatic, which on the y axis
// only a scan of the ring makes.
struct RecordingAxis {
    // A real TChartAxis, so its bounds and its rule for refusing writes act as in the chart.
    TChartAxis axis;
    int automaticWrites = 0;

    double Minimum() const { return axis.Minimum(); }
    double Maximum() const { return axis.Maximum(); }
    void SetMinimum(double value) { axis.SetMinimum(value); }
    void SetMaximum(double value) { axis.SetMaximum(value); }
    void SetAutomatic(bool automatic)
    {
        // Counted before forwarding, so a write that passes the same value still counts as a scan.
        ++automaticWrites;
        axis.SetAutomatic(automatic);
    }
};

struct Range {
    double min, max;
};

::testing::AssertionResult Is(Range actual, double min, double max)
{
    if (actual.min == min && actual.max == max)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "range " << actual.min << " to " << actual.max << ", expected " << min
                                         << " to " << max;
}

} // namespace

// A fresh chart: x 0 to 199, y 0 to 0, the scaling state as at start.
class ChartScaling : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scaling state is shared and outlives a test, so it is cleared before the axes are
        // set up.
        ClearChartScaling();
        xAxis.axis.SetAutomatic(false);
        yAxis.axis.SetAutomatic(false);
        SetAxisBounds(xAxis, 0, 199);
    }

    // One point as the decoder adds it: x = SampleIndex, the after-add steps
    // inside the add, SampleIndex raised after it. True when it scanned.
    bool Add(double y)
    {
        const int before = yAxis.automaticWrites;
        ScaleAfterAdd(y, static_cast<double>(SampleIndex), xAxis, yAxis);
        ++SampleIndex;
        // A changed count of Automatic writes on y is taken as "this add scanned the ring".
        return yAxis.automaticWrites != before;
    }
    void AddMany(double y, int count)
    {
        for (int i = 0; i < count; ++i)
            Add(y);
    }
    Range X() const { return {xAxis.Minimum(), xAxis.Maximum()}; }
    Range Y() const { return {yAxis.Minimum(), yAxis.Maximum()}; }

    RecordingAxis xAxis;
    RecordingAxis yAxis;
};

// --- The crossing-free order --------------------------------------------------

struct BoundsCase {
    const char* name;
    Range from, to;
};

class CrossingFreeOrder : public ::testing::TestWithParam<BoundsCase> {};

TEST_P(CrossingFreeOrder, NoWriteIsRefusedWhateverTheBoundsWere)
{
    const BoundsCase& c = GetParam();
    TChartAxis axis;
    // The maximum is set huge first so that any starting minimum is accepted, then the maximum is
    // brought down, whatever the table's from-range.
    axis.SetMaximum(1e300);
    axis.SetMinimum(c.from.min);
    axis.SetMaximum(c.from.max);
    // The order must depend on the bounds. Going from -500..-300 to 0..199 needs the maximum
    // written first, because a minimum of 0 would lie above -300. Going from 1000..1200 needs the
    // minimum first.
    EXPECT_NO_THROW(SetAxisBounds(axis, c.to.min, c.to.max));
    EXPECT_EQ(axis.Minimum(), c.to.min);
    EXPECT_EQ(axis.Maximum(), c.to.max);
}

INSTANTIATE_TEST_SUITE_P(Table, CrossingFreeOrder,
                         ::testing::Values(BoundsCase{"WhollyBelow", {-500, -300}, {0, 199}},
                                           BoundsCase{"WhollyAbove", {1000, 1200}, {0, 199}},
                                           BoundsCase{"Inside", {50, 60}, {0, 199}},
                                           BoundsCase{"Overlapping", {0, 199}, {1, 200}},
                                           BoundsCase{"JustAboveTheMaximum", {0, 199}, {199.5, 398.5}},
                                           BoundsCase{"ToWidthZero", {0, 199}, {101, 101}},
                                           BoundsCase{"FromWidthZero", {101, 101}, {-1, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- First points on a fresh chart --------------------------------------------

struct SequenceCase {
    const char* name;
    std::vector<double> ys;
    Range y;
    int maxHold, minHold;
};

class FreshChart : public ChartScaling, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(FreshChart, BoundsAndHoldsAfterTheFirstPoints)
{
    const SequenceCase& c = GetParam();
    for (double y : c.ys)
        Add(y);
    EXPECT_TRUE(Is(Y(), c.y.min, c.y.max));
    EXPECT_EQ(MaxHold, c.maxHold);
    EXPECT_EQ(MinHold, c.minHold);
}

// Each case adds its ys to a fresh chart (y 0 to 0), then checks the y range and both holds. In
// "Negative", the bottom becomes -5 while the fresh top of 0 stays above the signal.
INSTANTIATE_TEST_SUITE_P(
    Table, FreshChart,
    ::testing::Values(
        // A new top at ring cell 0: hold (0 - 1) mod 256 = 255, one lower after the call.
        SequenceCase{"FirstPointAboveZero", {50}, {0, 51}, 254, 0},
        // The third point sets the bottom to its own y: a range of width 0.
        SequenceCase{"ThirdPointSetsTheBottom", {0, 100, 101}, {101, 101}, 0, 0},
        SequenceCase{"ThirdPointBelowTheOthers", {100, 50, 20}, {20, 101}, 0, 1},
        // Equal to the top is not above it.
        SequenceCase{"ComparisonsAreStrict", {50, 51}, {0, 51}, 253, 0},
        SequenceCase{"NewTopAtCellOne", {50, 60}, {0, 61}, 0, 0},
        SequenceCase{"ConstantZero", {0, 0, 0}, {0, 0}, 0, 0},
        SequenceCase{"Negative", {-5, -5, -5}, {-5, 0}, 1, 252}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChartScaling, PointsZeroAndOneLeaveTheBottomAtZero)
{
    Add(70);
    EXPECT_TRUE(Is(Y(), 0, 71));
    Add(70);
    EXPECT_TRUE(Is(Y(), 0, 71));
    Add(70);
    // A new top is set one above the value (70 gives 71). Only the third point moves the bottom,
    // and it moves it to the value itself.
    EXPECT_TRUE(Is(Y(), 70, 71));
}

// --- Steady signals -----------------------------------------------------------

class ConstantSignal : public ChartScaling, public ::testing::WithParamInterface<double> {};

TEST_P(ConstantSignal, ScansAtPowersOfTwoThenAtEveryPointFrom255)
{
    const double c = GetParam();
    // Scans come at points 0, 1, 2, then at the powers of two up to 128, and at every point from
    // 255 on.
    std::set<int> expected{0, 1, 2, 4, 8, 16, 32, 64, 128};
    for (int i = 255; i < 600; ++i)
        expected.insert(i);

    std::set<int> scanned;
    for (int i = 0; i < 600; ++i) {
        if (Add(c))
            scanned.insert(i);
        if (i >= 2) {
            // From the third point on, the range is the value to the value plus one, for
            // non-integer values too.
            EXPECT_TRUE(Is(Y(), c, c + 1)) << "point " << i;
        }
    }
    EXPECT_EQ(scanned, expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ConstantSignal, ::testing::Values(1.0, 42.0, 123.4000015258789, 6553.5));

TEST_F(ChartScaling, AConstantZeroKeepsBothBoundsAtZeroAndScansAtEveryPoint)
{
    for (int i = 0; i < 300; ++i) {
        // With every value 0, no margin is added, and each point scans.
        EXPECT_TRUE(Add(0)) << "point " << i;
        EXPECT_TRUE(Is(Y(), 0, 0));
    }
}

TEST_F(ChartScaling, AConstantBelowZeroLiftsTheTopOnlyWhenTheZerosAreGone)
{
    for (int i = 0; i < 300; ++i) {
        Add(-5);
        SCOPED_TRACE("point " + std::to_string(i));
        // For points 0 and 1, a new bottom is one below the value (-6), and from point 2 on it is
        // the value itself. The top stays at the fresh 0 until point 255, and from then on it is
        // the value plus one.
        EXPECT_EQ(yAxis.Minimum(), i < 2 ? -6 : -5);
        EXPECT_EQ(yAxis.Maximum(), i < 255 ? 0 : -4);
    }
}

// --- A single spike or dip in a steady signal ---------------------------------

struct SpikeCase {
    const char* name;
    double value;
    bool top;            // the bound the value moves
    double atEvent;      // that bound from the point of the value to 200 points after it
    double afterwards;   // that bound from the 201st point after it
};

class SpikeOrDip : public ChartScaling, public ::testing::WithParamInterface<SpikeCase> {};

TEST_P(SpikeOrDip, LeavesTheRangeOnceItsCellIsOverwritten)
{
    const SpikeCase& c = GetParam();
    constexpr double steady = 100;
    AddMany(steady, 300);
    // 300 steady points leave both holds at 0 and the range at 100 to 101.
    ASSERT_EQ(MaxHold, 0);
    ASSERT_EQ(MinHold, 0);
    EXPECT_TRUE(Is(Y(), steady, steady + 1));

    Add(c.value);
    for (int after = 0; after <= 250; ++after) {
        SCOPED_TRACE("point " + std::to_string(after) + " after the event");
        // The moved bound keeps its margin of one past the event for the 200 points its ring cell
        // survives. After that, the next scan sees only steady values.
        const double moved = after <= 200 ? c.atEvent : c.afterwards;
        EXPECT_TRUE(Is(Y(), c.top ? steady : moved, c.top ? moved : steady + 1));
        Add(steady);
    }
}

// A bound 4 or more past the ring's extreme is pulled back to one past it: a spike of 3 ends at
// 101 and a dip of 3 at 99. A bound 3 or less past is left alone, so a spike of 2 stays at 103 and
// a dip of 2 at 97.
INSTANTIATE_TEST_SUITE_P(Table, SpikeOrDip,
                         ::testing::Values(SpikeCase{"SpikeOf10", 110, true, 111, 101},
                                           SpikeCase{"SpikeOf3", 103, true, 104, 101},
                                           SpikeCase{"SpikeOf2", 102, true, 103, 103},
                                           SpikeCase{"DipOf10", 90, false, 89, 99},
                                           SpikeCase{"DipOf3", 97, false, 96, 99},
                                           SpikeCase{"DipOf2", 98, false, 97, 97}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- One call from a given state ----------------------------------------------

struct StateCase {
    const char* name;
    double ringFill;
    std::vector<std::pair<int, double>> cells;
    std::int32_t ringPos;
    int maxHold, minHold;
    Range y;
    std::int64_t sampleIndex;
    double value;
    // after the call
    bool scanned;
    Range yAfter;
    int maxHoldAfter, minHoldAfter;
};

class OneCall : public ChartScaling, public ::testing::WithParamInterface<StateCase> {};

TEST_P(OneCall, FromAGivenState)
{
    const StateCase& c = GetParam();
    // Builds a state by hand: fills the ring, overwrites chosen cells, and sets the position,
    // holds, y bounds and sample number before a single add.
    YRing.fill(c.ringFill);
    for (const auto& [cell, value] : c.cells)
        YRing[cell] = value;
    YRingPos = c.ringPos;
    MaxHold = static_cast<std::uint8_t>(c.maxHold);
    MinHold = static_cast<std::uint8_t>(c.minHold);
    SetAxisBounds(yAxis, c.y.min, c.y.max);
    SampleIndex = c.sampleIndex;

    EXPECT_EQ(Add(c.value), c.scanned);
    EXPECT_TRUE(Is(Y(), c.yAfter.min, c.yAfter.max));
    EXPECT_EQ(MaxHold, c.maxHoldAfter);
    EXPECT_EQ(MinHold, c.minHoldAfter);
    EXPECT_EQ(YRing[c.ringPos], c.value);
    // The added value lands at the old ring position, and the position wraps at 200.
    EXPECT_EQ(YRingPos, (c.ringPos + 1) % 200);
}

// Fields run from the ring fill to the sample number, then the value, whether the add scans, and
// the expected range and holds. For example, "NewBottomAtCellZeroHolds255" adds 40 below 50: the
// bottom goes to 39, MinHold is set to 255 and counted down to 254, MaxHold goes from 5 to 4, and
// nothing scans. "PannedAboveTheSignal" has 500..600 above every cell, so the scan brings the
// range back to 99..101.
INSTANTIATE_TEST_SUITE_P(
    Table, OneCall,
    ::testing::Values(
        // Among equal extremes the lowest cell wins.
        StateCase{"EqualExtremesLowestCellWins", 100, {{5, 110}, {10, 110}}, 20, 0, 3, {99, 111}, 400, 100,
                  true, {99, 111}, 4, 2},
        // A new extreme at cell 1 gets hold 0, so the same call scans.
        StateCase{"NewTopAtCellOneScansAtOnce", 50, {}, 1, 7, 9, {49, 51}, 401, 60, true, {49, 61}, 0, 0},
        StateCase{"NewBottomAtCellZeroHolds255", 55, {}, 0, 5, 5, {50, 60}, 400, 40, false, {39, 60}, 4, 254},
        StateCase{"NoValueBeyondLeavesTheHold", 100, {}, 50, 0, 17, {99, 101}, 400, 100, true, {99, 101}, 0, 16},
        StateCase{"ScanPullsBothBoundsAndSetsBothHolds", 100, {{30, 150}, {40, 20}}, 60, 0, 50, {0, 200}, 400, 100,
                  true, {19, 151}, 29, 39},
        StateCase{"ThreeBeyondIsNotPulledBack", 100, {}, 10, 0, 0, {97, 103}, 400, 100, true, {97, 103}, 0, 0},
        // The third point's bottom wins over a new bottom's margin.
        StateCase{"ThirdPointBelowTheBottom", 55, {}, 2, 5, 5, {50, 60}, 2, 10, false, {10, 60}, 4, 0},
        // Cells of the ring hold values outside a panned range.
        StateCase{"PannedAboveTheSignal", 100, {}, 100, 0, 0, {500, 600}, 400, 100, true, {99, 101}, 0, 98},
        StateCase{"PannedBelowTheSignal", 100, {}, 100, 0, 0, {-600, -500}, 400, 100, true, {99, 101}, 98, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChartScaling, TheRingHoldsTheLast200Values)
{
    for (int i = 0; i < 205; ++i)
        Add(i);
    // 205 adds wrap once. Cells 0 to 4 hold values 200 to 204 and the position is 5.
    EXPECT_EQ(YRingPos, 5);
    for (int cell = 0; cell < 200; ++cell)
        EXPECT_EQ(YRing[cell], cell < 5 ? 200 + cell : cell) << "cell " << cell;
}

// --- The x axis ---------------------------------------------------------------

TEST_F(ChartScaling, TheXAxisShowsTheLast200SampleNumbersFromPoint200)
{
    for (int i = 0; i < 203; ++i) {
        Add(10);
        SCOPED_TRACE("point " + std::to_string(i));
        // Through point 199, x stays at 0..199. From point 200, x is the last 200 sample numbers,
        // and each such point writes Automatic once, so at i = 200 the count is 1.
        if (i < 200)
            EXPECT_TRUE(Is(X(), 0, 199));
        else
            EXPECT_TRUE(Is(X(), i - 199, i));
        EXPECT_EQ(xAxis.automaticWrites, i < 200 ? 0 : i - 199) << "point 200 on switches the x axis to manual";
    }
}

struct PanCase {
    const char* name;
    int pointsBefore;
    Range panned;
};

class PannedXAxis : public ChartScaling, public ::testing::WithParamInterface<PanCase> {};

TEST_P(PannedXAxis, TheNextPointFrom200OnScrollsBackWithoutRefusal)
{
    const PanCase& c = GetParam();
    AddMany(10, c.pointsBefore);
    SetAxisBounds(xAxis, c.panned.min, c.panned.max);
    const double x = static_cast<double>(SampleIndex);
    EXPECT_NO_THROW(Add(10));
    // From sample 200 on, the next add snaps any pan back to x - 199..x. Before 200, the panned
    // range is left as set.
    if (x >= 200)
        EXPECT_TRUE(Is(X(), x - 199, x));
    else
        EXPECT_TRUE(Is(X(), c.panned.min, c.panned.max));
}

INSTANTIATE_TEST_SUITE_P(Table, PannedXAxis,
                         ::testing::Values(PanCase{"BelowZeroAfter250", 250, {-500, -300}},
                                           PanCase{"BeyondTheLastXAfter250", 250, {5000, 5199}},
                                           PanCase{"JustBeyondAt200", 200, {201, 202}},
                                           PanCase{"BelowZeroBefore200", 150, {-500, -300}},
                                           PanCase{"BeyondBefore200", 150, {5000, 5199}}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Clear --------------------------------------------------------------------

TEST_F(ChartScaling, ClearRestoresTheStartState)
{
    AddMany(37, 250);
    ClearChartScaling();
    EXPECT_EQ(SampleIndex, 0);
    EXPECT_EQ(YRingPos, 0);
    EXPECT_EQ(MaxHold, 0);
    EXPECT_EQ(MinHold, 0);
    // Clearing zeroes every ring cell along with the counters and holds.
    for (double cell : YRing)
        EXPECT_EQ(cell, 0.0);
}

TEST_F(ChartScaling, AfterAClearTheFirstPointsStartFromTheOldYBounds)
{
    AddMany(203, 250);
    SetAxisBounds(yAxis, 199, 207);
    SetAxisBounds(xAxis, -500, -300);  // panned before the clear

    ClearChartScaling();
    // Clearing does not reset the axes. The caller moves x back from the panned -500..-300, and
    // SetAxisBounds must write the maximum first.
    EXPECT_NO_THROW(SetAxisBounds(xAxis, 0, 199));
    EXPECT_TRUE(Is(X(), 0, 199));

    Add(100);
    // The old y bounds 199..207 survive the clear. 100 is below them, so the bottom becomes 99,
    // and the scan pulls the top from 207 back to 101.
    EXPECT_TRUE(Is(Y(), 99, 101)) << "new bottom, then the scan pulls the top back";
    Add(100);
    EXPECT_TRUE(Is(Y(), 99, 101));
    Add(100);
    EXPECT_TRUE(Is(Y(), 100, 101)) << "the third point after the clear";
    EXPECT_TRUE(Is(X(), 0, 199));
}
