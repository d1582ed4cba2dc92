#include "chart/TChart.h"
#include "core/ChartScaling.h"
#include "monitor/TForm1.h"
#include "tests/support/RecordingPresenter.h"

#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QTest>

#include <memory>

// The window's after-add handler scales the axes of the series it is given,
// inside each add, and the chart redraws once per batch.
class WindowChart : public ::testing::Test {
protected:
    void SetUp() override
    {
        RecordingPresenter::instance().shown.clear();
        form = std::make_unique<TForm1>();
        ClearChartScaling();
    }

    // What the decoder does for a frame while the waveform is on.
    void AddPoint(double y)
    {
        form->Series1->AddPoint(static_cast<double>(SampleIndex), y, QString(), clTeeColor);
        ++SampleIndex;
    }

    std::unique_ptr<TForm1> form;
};

TEST_F(WindowChart, PointsScrollTheBottomAxisAndScaleTheLeftAxis)
{
    ASSERT_EQ(form->Series1, &form->Chart1->Series());
    int redraws = 0;
    QObject::connect(form->Chart1->Plot(), &QCustomPlot::afterReplot, form->Chart1->Plot(), [&] { ++redraws; });
    // The chart draws when it is painted, so it must be on the screen.
    form->show();
    // The window's first redraw.
    ASSERT_TRUE(QTest::qWaitFor([&] { return redraws > 0; }, 2000));
    redraws = 0;

    AddPoint(123.4f);
    EXPECT_EQ(form->Chart1->LeftAxis().Minimum(), 0.0);
    EXPECT_EQ(form->Chart1->LeftAxis().Maximum(), static_cast<double>(123.4f) + 1);
    for (int i = 1; i < 201; ++i)
        AddPoint(250);

    EXPECT_EQ(form->Chart1->BottomAxis().Minimum(), 1.0);
    EXPECT_EQ(form->Chart1->BottomAxis().Maximum(), 200.0);
    EXPECT_EQ(form->Chart1->LeftAxis().Minimum(), 250.0);
    EXPECT_EQ(form->Chart1->LeftAxis().Maximum(), 251.0);
    EXPECT_EQ(YRingPos, 1);

    EXPECT_EQ(redraws, 0) << "drawn at display rate, not per point";
    ASSERT_TRUE(QTest::qWaitFor([&] { return redraws > 0; }, 2000));
    QTest::qWait(150);
    EXPECT_EQ(redraws, 1) << "one redraw for the whole batch";
}
