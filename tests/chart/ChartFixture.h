#pragma once

#include "chart/TChart.h"

#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QCoreApplication>
#include <QTest>

// A chart as the window has it (953 x 337), shown offscreen and drawn once,
// with a count of the redraws that follow.
class ChartFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        chart.resize(953, 337);
        chart.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
        Settle();
        QObject::connect(chart.Plot(), &QCustomPlot::afterReplot, chart.Plot(), [this] { ++redraws; });
    }

    // Runs the event loop until nothing is left to do: the events queued now
    // and the redraw that a change asked for, which the chart makes within
    // one display interval (about 33 ms).
    static void Settle()
    {
        for (int pass = 0; pass < 5; ++pass)
            QCoreApplication::processEvents();
        QTest::qWait(150);
    }

    TChart chart;
    TFastLineSeries& series = chart.Series();
    int redraws = 0;
};
