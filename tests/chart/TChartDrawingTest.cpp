#include "tests/chart/ChartFixture.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QImage>

#include <cstdlib>

namespace {

bool IsLineRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
}

// Red pixels of the drawing inside rect (the drawing's coordinates).
int RedPixels(const QImage& image, const QRect& rect)
{
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            count += IsLineRed(image.pixel(x, y)) ? 1 : 0;
    return count;
}

class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

using ChartDrawing = ChartFixture;

// Each redraw starts from the bare gradient: a line that moved or was
// cleared leaves nothing behind.
TEST_F(ChartDrawing, ARedrawShowsOnlyTheCurrentLine)
{
    for (int x = 0; x < 200; ++x)
        series.AddPoint(x, 10.0, QString(), clTeeColor);
    chart.LeftAxis().SetMaximum(12.0);
    chart.LeftAxis().SetMinimum(0.0);
    Settle();
    QCustomPlot* plot = chart.Plot();
    const QRect area = plot->axisRect()->rect();
    const int lineY = qRound(plot->yAxis->coordToPixel(10.0));
    const QRect aroundLine(area.left() + 10, lineY - 3, area.width() - 20, 7);
    ASSERT_GT(RedPixels(plot->grab().toImage(), aroundLine), area.width()) << "the line at 10";

    chart.LeftAxis().SetMaximum(40.0);
    Settle();
    const int movedY = qRound(plot->yAxis->coordToPixel(10.0));
    ASSERT_GT(std::abs(movedY - lineY), 20);
    const QImage moved = plot->grab().toImage();
    EXPECT_EQ(RedPixels(moved, aroundLine), 0) << "the line's old place shows the gradient again";
    EXPECT_GT(RedPixels(moved, QRect(area.left() + 10, movedY - 3, area.width() - 20, 7)), area.width());

    series.ClearPoints();
    Settle();
    EXPECT_EQ(RedPixels(plot->grab().toImage(), plot->rect()), 0) << "a cleared chart shows no line";
}

// After a quiet spell a lone new point is painted by the redraw that it
// asked for, without anything else changing in the window.
TEST_F(ChartDrawing, ALonePointAfterAQuietSpellIsPainted)
{
    chart.LeftAxis().SetMaximum(12.0);
    series.AddPoint(0, 6.0, QString(), clTeeColor);
    Settle();
    PaintCounter counter;
    chart.Plot()->installEventFilter(&counter);

    series.AddPoint(100, 6.0, QString(), clTeeColor);
    Settle();
    EXPECT_GE(counter.paints, 1);
    QCustomPlot* plot = chart.Plot();
    const QPoint at(qRound(plot->xAxis->coordToPixel(50.0)), qRound(plot->yAxis->coordToPixel(6.0)));
    EXPECT_TRUE(IsLineRed(plot->grab().toImage().pixel(at))) << "the line to the new point";
}

struct SizeCase {
    int width;
    int height;
};

class ChartGradientSize : public ChartFixture, public ::testing::WithParamInterface<SizeCase> {};

// The gradient spans the drawing at whatever size the chart has: greyish at
// its top edge, white at its bottom edge.
TEST_P(ChartGradientSize, TheGradientSpansTheDrawingAfterAResize)
{
    chart.resize(GetParam().width, GetParam().height);
    Settle();
    QCustomPlot* plot = chart.Plot();
    const QImage image = plot->grab().toImage();
    ASSERT_EQ(image.size(), plot->size());
    const int x = 3;
    const QColor top = image.pixelColor(x, 0);
    const QColor bottom = image.pixelColor(x, image.height() - 1);
    EXPECT_NEAR(top.red(), 202, 3);
    EXPECT_NEAR(top.green(), 188, 3);
    EXPECT_NEAR(top.blue(), 181, 3);
    EXPECT_GE(bottom.red(), 250);
    EXPECT_GE(bottom.green(), 250);
    EXPECT_GE(bottom.blue(), 250);
}

INSTANTIATE_TEST_SUITE_P(Table, ChartGradientSize,
                         ::testing::Values(SizeCase{953, 337}, SizeCase{500, 200}, SizeCase{1400, 700}));
