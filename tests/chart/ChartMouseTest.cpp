/*
 * Drives the chart's mouse handling with real press, move, release and wheel events on the plot,
 * then checks the axis bounds that result. The fixture adds a left axis of 0 to 10, so At turns
 * values into pixels and each test can aim a drag at values. Left drags toward the lower right
 * zoom in over animated steps, and left drags in other directions undo every stacked zoom. Drags
 * of 16 pixels or less on either axis do nothing, right drags pan, and the wheel shifts only the
 * left axis.
 */
#include "tests/chart/ChartFixture.h"

#include <gtest/gtest.h>

#include <QWheelEvent>

#include <cmath>

#include <vector>

namespace {

struct Bounds {
    double xMin, xMax, yMin, yMax;
};

} // namespace

// The chart at x 0 to 199 and y 0 to 10, drawn, so that pixels map to values.
class ChartMouseTest : public ChartFixture {
protected:
    void SetUp() override
    {
        ChartFixture::SetUp();
        chart.LeftAxis().SetMaximum(10);
        Settle();
        // Zeroed after the settle so each test counts only the redraws its own events cause.
        redraws = 0;
    }

    QCustomPlot* plot() { return chart.Plot(); }
    QPoint At(double x, double y)
    {
        return QPoint(qRound(plot()->xAxis->coordToPixel(x)), qRound(plot()->yAxis->coordToPixel(y)));
    }
    Bounds Current()
    {
        return {chart.BottomAxis().Minimum(), chart.BottomAxis().Maximum(), chart.LeftAxis().Minimum(),
                chart.LeftAxis().Maximum()};
    }
    // The midpoint move means the handler sees more than one move event before the release.
    void Drag(Qt::MouseButton button, QPoint from, QPoint to)
    {
        QTest::mousePress(plot(), button, Qt::NoModifier, from);
        QTest::mouseMove(plot(), (from + to) / 2);
        QTest::mouseMove(plot(), to);
        QTest::mouseRelease(plot(), button, Qt::NoModifier, to);
    }
    // A silent check for WaitForBounds to poll; ExpectBounds is the one that reports each bound.
    bool Near(const Bounds& expected, double xTolerance, double yTolerance)
    {
        const Bounds actual = Current();
        return std::abs(actual.xMin - expected.xMin) <= xTolerance && std::abs(actual.xMax - expected.xMax) <= xTolerance
            && std::abs(actual.yMin - expected.yMin) <= yTolerance && std::abs(actual.yMax - expected.yMax) <= yTolerance;
    }
    void ExpectBounds(const Bounds& expected, double xTolerance, double yTolerance)
    {
        const Bounds actual = Current();
        EXPECT_NEAR(actual.xMin, expected.xMin, xTolerance);
        EXPECT_NEAR(actual.xMax, expected.xMax, xTolerance);
        EXPECT_NEAR(actual.yMin, expected.yMin, yTolerance);
        EXPECT_NEAR(actual.yMax, expected.yMax, yTolerance);
    }
    // Lets an animated zoom run until it reaches the expected bounds.
    void WaitForBounds(const Bounds& expected, double xTolerance, double yTolerance)
    {
        // Polls for up to 5000 ms; only on time-out does ExpectBounds run, so the failure names
        // the bound that missed.
        if (!QTest::qWaitFor([&] { return Near(expected, xTolerance, yTolerance); }, 5000))
            ExpectBounds(expected, xTolerance, yTolerance);
    }
    // Long enough for an animation, had one started, to have moved the bounds.
    static void Linger() { QTest::qWait(100); }
    // One pixel in values, for the tolerances.
    double XPixel() { return 199.0 / plot()->axisRect()->width(); }
    double YPixel() { return 10.0 / plot()->axisRect()->height(); }
};

TEST_F(ChartMouseTest, DragTowardTheLowerRightZoomsInEightSteps)
{
    // Redraws before the first step (where the rubber band was) show the old bounds.
    const double before = chart.BottomAxis().Minimum();
    std::vector<double> shown;
    QObject::connect(plot(), &QCustomPlot::afterReplot, plot(), [&] {
        const double lower = plot()->xAxis->range().lower;
        // Drops leading redraws that still show the starting minimum; once one redraw is kept,
        // every later one is kept too.
        if (!shown.empty() || lower != before)
            shown.push_back(lower);
    });

    // The y value falls from 8 to 2, so the end pixel is lower on screen: the rubber band spans x
    // 50 to 100 and y 2 to 8.
    Drag(Qt::LeftButton, At(50, 8), At(100, 2));
    WaitForBounds({50, 100, 2, 8}, XPixel(), YPixel());
    Linger();

    // Eight kept redraws, each with a larger lower bound than the one before, and the last equal
    // to the axis minimum once the zoom is over.
    ASSERT_EQ(shown.size(), 8u) << "one redraw per animation step";
    for (std::size_t i = 1; i < shown.size(); ++i)
        EXPECT_GT(shown[i], shown[i - 1]);
    EXPECT_EQ(shown.back(), chart.BottomAxis().Minimum());
}

TEST_F(ChartMouseTest, DragInAnyOtherDirectionUndoesTheZoom)
{
    struct Direction {
        const char* name;
        int dx, dy;
    };
    // Each pass relies on the previous pass having restored the full bounds before it zooms twice.
    for (const Direction d : {Direction{"up-left", -40, -40}, Direction{"up-right", 40, -40}, Direction{"down-left", -40, 40}}) {
        SCOPED_TRACE(d.name);
        Drag(Qt::LeftButton, At(50, 8), At(100, 2));
        WaitForBounds({50, 100, 2, 8}, XPixel(), YPixel());
        Drag(Qt::LeftButton, At(60, 7), At(80, 3));
        WaitForBounds({60, 80, 3, 7}, XPixel(), YPixel());

        const QPoint start = plot()->axisRect()->rect().center();
        Drag(Qt::LeftButton, start, start + QPoint(d.dx, d.dy));
        // Back to the bounds before the first of the two zooms.
        WaitForBounds({0, 199, 0, 10}, 0, 0);
    }
}

TEST_F(ChartMouseTest, DragsOfSixteenPixelsOrLessOneWayDoNothing)
{
    const QPoint start = plot()->axisRect()->rect().center();
    // In each move one component is 16 pixels and the other is 100, whatever the direction, and
    // none of them changes the bounds.
    for (const QPoint move : {QPoint(16, 100), QPoint(100, 16), QPoint(-16, -100), QPoint(100, -16)}) {
        Drag(Qt::LeftButton, start, start + move);
        Linger();
        ExpectBounds({0, 199, 0, 10}, 0, 0);
    }
    Drag(Qt::LeftButton, start, start + QPoint(17, 17));
    Linger();
    EXPECT_GT(chart.BottomAxis().Minimum(), 0.0) << "17 pixels both ways is a zoom";
}

TEST_F(ChartMouseTest, UndoWithoutAZoomDoesNothing)
{
    const QPoint start = plot()->axisRect()->rect().center();
    Drag(Qt::LeftButton, start, start - QPoint(40, 40));
    Linger();
    ExpectBounds({0, 199, 0, 10}, 0, 0);
}

TEST_F(ChartMouseTest, RightDragPansBothAxes)
{
    // The drag from value (100, 5) to (50, 7) shifts x by 100 - 50 = 50, giving 50 to 249, and y
    // by 5 - 7 = -2, giving -2 to 8.
    Drag(Qt::RightButton, At(100, 5), At(50, 7));
    ExpectBounds({50, 249, -2, 8}, XPixel(), YPixel());
    Settle();
    EXPECT_EQ(redraws, 1) << "one drag, one redraw per event loop pass";

    // At maps with the bounds already panned; x shifts back by -50 and y stays. The tolerance is
    // doubled because rounding from two drags adds up.
    Drag(Qt::RightButton, At(100, 5), At(150, 5));
    ExpectBounds({0, 199, -2, 8}, 2 * XPixel(), 2 * YPixel());
}

TEST_F(ChartMouseTest, WheelMovesTheLeftAxisByThreePercentOfItsRange)
{
    const auto turn = [&](int delta) {
        const QPointF pos = plot()->axisRect()->rect().center();
        QWheelEvent wheel(pos, plot()->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(plot(), &wheel);
    };
    // One notch (120) moves the 10-wide left axis up by 0.3. Two notches down then give 0.3 - 0.6
    // = -0.3, and the width stays 10.
    turn(120);
    ExpectBounds({0, 199, 0.3, 10.3}, 0, 1e-12);
    turn(-120);
    turn(-120);
    ExpectBounds({0, 199, -0.3, 9.7}, 0, 1e-12);
}
