/*
 * Checks TChartAxis bound writes: one that would put the minimum above the maximum throws
 * AxisException and leaves both bounds as they were, while equal bounds are accepted. Also checks
 * an axis's starting state and, inside a drawn chart, how writes turn into redraws.
 */
#include "chart/AxisException.h"
#include "chart/TChartAxis.h"
#include "tests/chart/ChartFixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

enum class Bound { Minimum, Maximum };

struct AxisWrite {
    const char* name;
    double minimum, maximum;  // bounds before the write
    Bound bound;
    double value;
    bool refused;
};

// Raising the maximum to the largest double first lets any minimum go in; for example, from 0 to
// 0, writing minimum 10 directly would be refused.
void SetBounds(TChartAxis& axis, double minimum, double maximum)
{
    axis.SetMaximum(std::numeric_limits<double>::max());
    axis.SetMinimum(minimum);
    axis.SetMaximum(maximum);
}

} // namespace

class AxisWriteTest : public ::testing::TestWithParam<AxisWrite> {};

TEST_P(AxisWriteTest, CrossingWritesAreRefusedAndChangeNothing)
{
    const AxisWrite& w = GetParam();
    TChartAxis axis;
    SetBounds(axis, w.minimum, w.maximum);
    const auto write = [&] {
        if (w.bound == Bound::Minimum)
            axis.SetMinimum(w.value);
        else
            axis.SetMaximum(w.value);
    };
    if (w.refused) {
        EXPECT_THROW(write(), AxisException);
        EXPECT_EQ(axis.Minimum(), w.minimum);
        EXPECT_EQ(axis.Maximum(), w.maximum);
    } else {
        EXPECT_NO_THROW(write());
        // An accepted write sets exactly the chosen bound and leaves the other one untouched.
        EXPECT_EQ(w.bound == Bound::Minimum ? axis.Minimum() : axis.Maximum(), w.value);
        EXPECT_EQ(w.bound == Bound::Minimum ? axis.Maximum() : axis.Minimum(),
                  w.bound == Bound::Minimum ? w.maximum : w.minimum);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, AxisWriteTest,
    ::testing::Values(AxisWrite{"MinimumAboveMaximum", 0, 199, Bound::Minimum, 199.5, true},
                      AxisWrite{"MinimumEqualToMaximum", 0, 199, Bound::Minimum, 199, false},
                      AxisWrite{"MinimumBelow", 0, 199, Bound::Minimum, -1e9, false},
                      AxisWrite{"MaximumBelowMinimum", 10, 20, Bound::Maximum, 9.999, true},
                      AxisWrite{"MaximumEqualToMinimum", 10, 20, Bound::Maximum, 10, false},
                      AxisWrite{"MaximumAbove", 10, 20, Bound::Maximum, 1e9, false},
                      AxisWrite{"ZeroWidthMinimumUp", 5, 5, Bound::Minimum, 5.0000001, true},
                      AxisWrite{"ZeroWidthMaximumDown", 5, 5, Bound::Maximum, 4.9999999, true},
                      AxisWrite{"NegativeRange", -300, -100, Bound::Minimum, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A new axis is automatic with both bounds at 0.
TEST(TChartAxis, StartsWithThePacksDefaults)
{
    TChartAxis axis;
    EXPECT_TRUE(axis.Automatic());
    EXPECT_EQ(axis.Minimum(), 0.0);
    EXPECT_EQ(axis.Maximum(), 0.0);
    axis.SetAutomatic(false);
    EXPECT_FALSE(axis.Automatic());
}

using ChartAxisRedraw = ChartFixture;

TEST_F(ChartAxisRedraw, AChangeMarksOneRedrawAnEqualValueOrARefusalNone)
{
    TChartAxis& axis = chart.LeftAxis();
    // Maximum goes first, so neither write crosses. These writes and the refused one must not mark
    // a redraw.
    axis.SetMaximum(0.0);
    axis.SetMinimum(0.0);
    axis.SetAutomatic(false);
    EXPECT_THROW(axis.SetMinimum(1.0), AxisException);
    Settle();
    EXPECT_EQ(redraws, 0);

    // Two changing writes share one redraw at the next event loop pass, and it draws 2 to 10.
    axis.SetMaximum(10.0);
    axis.SetMinimum(2.0);
    EXPECT_EQ(redraws, 0) << "a write never redraws by itself";
    Settle();
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(chart.Plot()->yAxis->range(), QCPRange(2.0, 10.0));
}

// The axis keeps 101 to 101 as written, but the plot is given a range narrower than 1e-6 that
// still contains 101.
TEST_F(ChartAxisRedraw, ARangeOfWidthZeroIsKeptAndDrawnWithATinyWidth)
{
    TChartAxis& axis = chart.LeftAxis();
    axis.SetMaximum(101.0);
    axis.SetMinimum(101.0);
    Settle();
    EXPECT_EQ(axis.Minimum(), 101.0);
    EXPECT_EQ(axis.Maximum(), 101.0);
    const QCPRange drawn = chart.Plot()->yAxis->range();
    EXPECT_LT(drawn.lower, 101.0);
    EXPECT_GT(drawn.upper, 101.0);
    EXPECT_LT(drawn.size(), 1e-6);
}

// The automatic bounds become the series' extremes, x 3 to 9 and y -2 to 40, and fitting them
// causes no second redraw.
TEST_F(ChartAxisRedraw, AnAutomaticAxisFitsTheSeriesAtTheRedraw)
{
    series.AddPoint(3, -2, QString(), clTeeColor);
    series.AddPoint(9, 40, QString(), clTeeColor);
    chart.BottomAxis().SetAutomatic(true);
    chart.LeftAxis().SetAutomatic(true);
    Settle();
    EXPECT_EQ(chart.BottomAxis().Minimum(), 3.0);
    EXPECT_EQ(chart.BottomAxis().Maximum(), 9.0);
    EXPECT_EQ(chart.LeftAxis().Minimum(), -2.0);
    EXPECT_EQ(chart.LeftAxis().Maximum(), 40.0);
    EXPECT_EQ(redraws, 1) << "fitting during the redraw must not ask for another";
}
