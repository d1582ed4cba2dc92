#include "tests/chart/ChartFixture.h"

#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace {

// The drawing the way QCustomPlot's replot makes it: every layer drawn by a
// painter of its own into a paint buffer that starts from the chart's
// gradient, then the buffers laid on an image.
class GradientBuffer : public QCPPaintBufferPixmap {
public:
    using QCPPaintBufferPixmap::QCPPaintBufferPixmap;

    void clear(const QColor&) override
    {
        const QRectF area(QPointF(), mBuffer.deviceIndependentSize());
        QLinearGradient gradient(area.topLeft(), area.bottomLeft());
        gradient.setColorAt(0, QColor(202, 188, 181));
        gradient.setColorAt(1, Qt::white);
        QPainter(&mBuffer).fillRect(area, gradient);
    }
};

struct PaintBuffersOf : QCustomPlot {
    static auto& Get(QCustomPlot* plot) { return plot->*(&PaintBuffersOf::mPaintBuffers); }
};

QImage ReplotImage(QCustomPlot* plot)
{
    auto& buffers = PaintBuffersOf::Get(plot);
    buffers = {QSharedPointer<QCPAbstractPaintBuffer>(new GradientBuffer(plot->viewport().size(), 1.0))};
    plot->replot(QCustomPlot::rpQueuedRefresh);
    QImage image(plot->size(), QImage::Format_RGB32);
    QCPPainter painter(&image);
    for (const auto& buffer : buffers)
        buffer->draw(&painter);
    return image;
}

// What the chart put on the screen: its window's backing store where the plot lies.
QImage ScreenImage(QWidget* chart, QCustomPlot* plot)
{
    const QPoint at = plot->mapTo(chart, QPoint());
    const QPixmap shot = chart->screen()->grabWindow(chart->winId(), at.x(), at.y(), plot->width(), plot->height());
    return shot.toImage().convertToFormat(QImage::Format_RGB32);
}

struct PixelCase {
    const char* name;
    QSize size;
    int points;
    double yMinimum, yMaximum;
    // A part of the plot painted again by itself afterwards (empty: none).
    QRect repainted;
};

// A slow swing with sharp single-point spikes and dips, touching both bounds.
double Signal(int i)
{
    if (i % 37 == 0)
        return 211.0;
    if (i % 53 == 0)
        return 90.0;
    return 150.0 + 50.0 * std::sin(i / 23.0);
}

class ChartPixels : public ChartFixture, public ::testing::WithParamInterface<PixelCase> {};

// The chart's paint puts on the screen exactly the pixels that QCustomPlot's
// buffered replot draws for the same plot: title, gradient, grid, both axes
// with their labels, the back wall and the red line, scrolled past 200 points.
TEST_P(ChartPixels, ThePaintShowsWhatABufferedReplotDraws)
{
    const PixelCase& c = GetParam();
    chart.resize(c.size);
    for (int x = 0; x < c.points; ++x)
        series.AddPoint(x, Signal(x), QString(), clTeeColor);
    chart.BottomAxis().SetMaximum(c.points - 1.0);
    chart.BottomAxis().SetMinimum(c.points - 200.0);
    chart.LeftAxis().SetMaximum(c.yMaximum);
    chart.LeftAxis().SetMinimum(c.yMinimum);
    Settle();
    QCustomPlot* plot = chart.Plot();
    if (!c.repainted.isEmpty())
        plot->repaint(c.repainted);

    const QImage screen = ScreenImage(&chart, plot);
    const QImage reference = ReplotImage(plot);
    ASSERT_EQ(screen.size(), reference.size());
    ASSERT_GT(plot->xAxis->tickVectorLabels().size(), 5);
    ASSERT_GT(plot->yAxis->tickVectorLabels().size(), 3);
    int differing = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if (screen.pixel(x, y) != reference.pixel(x, y) && differing++ == 0)
                first = QPoint(x, y);
    EXPECT_EQ(differing, 0) << "first at " << first.x() << "," << first.y();
}

INSTANTIATE_TEST_SUITE_P(Table, ChartPixels,
                         ::testing::Values(PixelCase{"Window", QSize(953, 337), 260, 89, 212, QRect()},
                                           PixelCase{"Thousands", QSize(953, 337), 1234, 89, 212, QRect()},
                                           PixelCase{"Resized", QSize(600, 240), 260, 89, 212, QRect()},
                                           PixelCase{"PartRepainted", QSize(953, 337), 260, 89, 212,
                                                     QRect(200, 100, 150, 80)}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
