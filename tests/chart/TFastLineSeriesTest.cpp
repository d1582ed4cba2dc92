/*
 * Exercises TFastLineSeries through the fixture's series and chart. It checks when the OnAfterAdd
 * handler runs compared with the redraw count the fixture keeps, where points are placed and what
 * index AddPoint returns, the LastValue and LargestValue queries, which axes the series uses, and
 * what a throwing handler leaves behind. Redraws are counted only once Settle has run, so each
 * test checks the count before and after it.
 */
#include "tests/chart/ChartFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using SeriesTest = ChartFixture;

TEST_F(SeriesTest, AfterAddRunsInsideTheAddBeforeAnyRedraw)
{
    struct Call {
        TFastLineSeries* sender;
        std::int32_t index;
        std::int32_t count;
        double lastY;
        int redraws;
    };
    std::vector<Call> calls;
    series.OnAfterAdd = [&](TFastLineSeries* sender, std::int32_t index) {
        // The handler records Count, the last Y and the redraw count at the moment it runs. This
        // shows that the point is already stored when the handler runs, and that no redraw has
        // happened yet.
        calls.push_back({sender, index, sender->Count(), sender->YValues().LastValue(), redraws});
    };

    EXPECT_EQ(series.AddPoint(0, 12.5, QString(), clTeeColor), 0);
    ASSERT_EQ(calls.size(), 1u) << "the handler has run when AddPoint returns";
    EXPECT_EQ(calls[0].sender, &series);
    EXPECT_EQ(calls[0].index, 0);
    EXPECT_EQ(calls[0].count, 1);
    EXPECT_EQ(calls[0].lastY, 12.5);
    EXPECT_EQ(calls[0].redraws, 0);
    EXPECT_EQ(redraws, 0);

    Settle();
    EXPECT_EQ(redraws, 1) << "the add marked the chart for redrawing";
}

TEST_F(SeriesTest, ABatchOfPointsAndBoundsIsRedrawnOnce)
{
    // A thousand adds and a thousand maximum writes only mark the chart. Settle then draws it a
    // single time.
    for (int i = 0; i < 1000; ++i) {
        series.AddPoint(i, i % 17, QString(), clTeeColor);
        chart.LeftAxis().SetMaximum(i + 1.0);
    }
    EXPECT_EQ(redraws, 0);
    Settle();
    EXPECT_EQ(redraws, 1);

    series.ClearPoints();
    EXPECT_EQ(series.Count(), 0);
    Settle();
    EXPECT_EQ(redraws, 2) << "clearing marks the chart for redrawing";
}

TEST_F(SeriesTest, PointsAreHeldInAscendingXOrderWithTheirY)
{
    struct Add {
        double x, y;
        std::int32_t index;
    };
    // The returned index is the point's place in x order after it is inserted. For example, x 5
    // arriving after 10 and 20 gets index 0. The order expected among equal x values is fixed by
    // the xs and ys tables below.
    for (const Add& add : {Add{10, 1, 0}, Add{20, 2, 1}, Add{5, 3, 0}, Add{15, 4, 2}, Add{20, 5, 4}, Add{30, 6, 5},
                           Add{10, 7, 1}}) {
        const std::int32_t index = series.AddPoint(add.x, add.y, QString(), clTeeColor);
        EXPECT_EQ(index, add.index) << "x " << add.x;
        EXPECT_EQ(series.YValues()[index], add.y) << "the index names the point just added";
    }

    const std::vector<double> xs{5, 10, 10, 15, 20, 20, 30};
    const std::vector<double> ys{3, 7, 1, 4, 2, 5, 6};
    ASSERT_EQ(series.Count(), 7);
    ASSERT_EQ(series.XValues().Count(), 7);
    for (std::int32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(series.XValues()[i], xs[i]);
        EXPECT_EQ(series.YValues()[i], ys[i]);
    }
}

TEST_F(SeriesTest, LastAndLargestValues)
{
    // With no points, LargestValue is 0 rather than a sentinel.
    EXPECT_EQ(series.XValues().LargestValue(), 0.0) << "an empty list's largest value is 0";
    EXPECT_EQ(series.YValues().LargestValue(), 0.0);

    series.AddPoint(0, -7, QString(), clTeeColor);
    // With -7 as the only value, the result is -7, so the empty-list 0 does not take part once
    // points exist.
    EXPECT_EQ(series.YValues().LargestValue(), -7.0);
    series.AddPoint(1, 250, QString(), clTeeColor);
    series.AddPoint(2, 123.4f, QString(), clTeeColor);
    EXPECT_EQ(series.XValues().LastValue(), 2.0);
    EXPECT_EQ(series.XValues().LargestValue(), 2.0);
    // 123.4f is stored widened from float, so the expected value is the float's double value, not
    // 123.4.
    EXPECT_EQ(series.YValues().LastValue(), static_cast<double>(123.4f));
    EXPECT_EQ(series.YValues().LargestValue(), 250.0);
}

TEST_F(SeriesTest, TheSeriesIsDrawnAgainstTheChartsAxes)
{
    EXPECT_EQ(&series.HorizAxisObject(), &chart.BottomAxis());
    EXPECT_EQ(&series.VertAxisObject(), &chart.LeftAxis());
}

TEST_F(SeriesTest, AnExceptionFromTheHandlerReachesTheCallerAndThePointStays)
{
    series.OnAfterAdd = [](TFastLineSeries*, std::int32_t) { throw std::runtime_error("handler failed"); };
    EXPECT_THROW(series.AddPoint(0, 1, QString(), clTeeColor), std::runtime_error);
    // The exception leaves AddPoint after the point is stored. The count is 1, and the point still
    // marks the chart, so Settle redraws once.
    EXPECT_EQ(series.Count(), 1);
    Settle();
    EXPECT_EQ(redraws, 1);
}
