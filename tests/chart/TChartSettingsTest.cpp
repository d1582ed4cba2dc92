/*
 * Checks the chart's fixed look and its axis-label rules through a ChartFixture: the title,
 * margins, axes and tick lengths the chart is built with, the series pen, the bevels and gradient
 * in a grabbed image, the text FormatAxisLabel makes, and the tick step picked on each axis for
 * given bounds. The fixture-based tests set bounds and call Settle so the chart lays out and
 * draws. They then read the QCustomPlot's tick vectors and pixels. The label-format test needs no
 * chart. Pixel coordinates assume the fixture's 953 by 337 chart.
 */
#include "chart/private/TChartTicker.h"
#include "tests/chart/ChartFixture.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdlib>

namespace {

// Colours within a few steps of each other (gradients are dithered and rounded).
::testing::AssertionResult Near(QColor actual, QColor expected, int tolerance = 3)
{
    // Each channel is compared on its own, and alpha is ignored. For example, (200, 190, 180)
    // against (202, 188, 181) passes at the default tolerance, with differences of 2, 2 and 1.
    if (std::abs(actual.red() - expected.red()) <= tolerance && std::abs(actual.green() - expected.green()) <= tolerance
        && std::abs(actual.blue() - expected.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << actual.name().toStdString() << ", expected about "
                                         << expected.name().toStdString();
}

} // namespace

using ChartSettings = ChartFixture;

TEST_F(ChartSettings, TitleLegendAndAxesAsTheFormSetsThem)
{
    QCustomPlot* plot = chart.Plot();
    EXPECT_EQ(chart.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(plot->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(plot->legend->visible());

    auto* title = qobject_cast<QCPTextElement*>(plot->plotLayout()->element(0, 0));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(),
              QStringLiteral("鼠标左键点击波形往左上为缩小，右下为放大；鼠标右击不放可上下左右拖动波形"));
    EXPECT_EQ(title->font().families().value(0), "Arial");
    EXPECT_EQ(title->font().pixelSize(), 14);
    EXPECT_FALSE(title->font().bold());
    EXPECT_FALSE(title->font().italic());
    EXPECT_EQ(title->textColor(), QColor(Qt::black));

    // 3 % of 953 is 28.59 and 5 % of 337 is 16.85, so the expected margins are those values
    // rounded to whole pixels.
    EXPECT_EQ(plot->plotLayout()->margins(), QMargins(29, 17, 29, 17)) << "3 % of 953, 5 % of 337";

    // The bottom axis starts manual over 0 to 199, a window of 200 samples. The left axis starts
    // manual with both bounds at 0, a range of width zero.
    EXPECT_FALSE(chart.BottomAxis().Automatic());
    EXPECT_EQ(chart.BottomAxis().Minimum(), 0.0);
    EXPECT_EQ(chart.BottomAxis().Maximum(), 199.0);
    EXPECT_FALSE(chart.LeftAxis().Automatic());
    EXPECT_EQ(chart.LeftAxis().Minimum(), 0.0);
    EXPECT_EQ(chart.LeftAxis().Maximum(), 0.0);

    EXPECT_TRUE(plot->xAxis->visible());
    EXPECT_TRUE(plot->yAxis->visible());
    EXPECT_FALSE(plot->xAxis2->visible());
    EXPECT_FALSE(plot->yAxis2->visible());

    // Ticks point outward on the x axis and inward on the y axis, with no subticks on x.
    EXPECT_FALSE(plot->xAxis->subTicks());
    EXPECT_EQ(plot->xAxis->tickLengthIn(), 0);
    EXPECT_EQ(plot->xAxis->tickLengthOut(), 4);
    EXPECT_EQ(plot->yAxis->tickLengthIn(), 5);
    EXPECT_EQ(plot->yAxis->tickLengthOut(), 0);
    auto left = plot->yAxis->ticker().dynamicCast<TChartTicker>();
    ASSERT_TRUE(left);
    // An increment of 0.1 is the smallest left-axis step, as the LeftAxisLabels case 0 to 0.4
    // expects.
    EXPECT_EQ(left->Increment(), 0.1);
}

TEST_F(ChartSettings, TheSeriesIsARedThreePixelLineWithoutMarks)
{
    QCPGraph* line = chart.Plot()->graph(0);
    EXPECT_EQ(chart.Plot()->graphCount(), 1);
    EXPECT_EQ(line->pen().color(), QColor(Qt::red));
    EXPECT_EQ(line->pen().width(), 3);
    EXPECT_EQ(line->lineStyle(), QCPGraph::lsLine);
    EXPECT_EQ(line->scatterStyle().shape(), QCPScatterStyle::ssNone);
    EXPECT_TRUE(line->adaptiveSampling());
    EXPECT_EQ(line->keyAxis(), chart.Plot()->xAxis);
    EXPECT_EQ(line->valueAxis(), chart.Plot()->yAxis);
}

TEST_F(ChartSettings, GradientBehindAnUnfilledBackWallInsideRaisedBevels)
{
    // grab renders the widget off screen, so the pixels come from the widget's own paint and not
    // from the window system.
    const QImage image = chart.grab().toImage();
    const QColor top(202, 188, 181);
    const QColor bottom(Qt::white);

    // Outer bevel, border, inner bevel.
    const auto role = [&](QPalette::ColorRole r) { return chart.palette().color(r).rgb(); };
    // From the corners inward: the outer bevel is light at the top left and dark at the bottom
    // right, the border at x = 3 has the window colour, and the inner bevel at x = 5 and x = 947
    // (952 - 5) is light and dark again.
    EXPECT_EQ(image.pixel(0, 0), role(QPalette::Light));
    EXPECT_EQ(image.pixel(952, 336), role(QPalette::Dark));
    EXPECT_EQ(image.pixel(3, 168), role(QPalette::Window));
    EXPECT_EQ(image.pixel(5, 168), role(QPalette::Light));
    EXPECT_EQ(image.pixel(947, 168), role(QPalette::Dark));

    // The gradient runs over the drawing, plot area included.
    const QRect plotArea = chart.Plot()->axisRect()->rect().translated(chart.Plot()->pos());
    const auto expected = [&](int y) {
        // The gradient runs from y = 6 to y = 330, which is 337 - 12 - 1 = 324 steps. At y = 8, t
        // = 2/324 ≈ 0.006, so the colour is about (202, 188, 181). At y = 328, t ≈ 0.994, which is
        // about (255, 255, 255).
        const double t = double(y - 6) / (337 - 12 - 1);
        return QColor::fromRgbF(top.redF() + (bottom.redF() - top.redF()) * t,
                                top.greenF() + (bottom.greenF() - top.greenF()) * t,
                                top.blueF() + (bottom.blueF() - top.blueF()) * t);
    };
    EXPECT_TRUE(Near(image.pixelColor(12, 8), expected(8)));
    EXPECT_TRUE(Near(image.pixelColor(12, 328), expected(328)));
    // The back wall has no fill, so a point a third of the way down the plot area must still show
    // the gradient for its own row.
    const QPoint inside(plotArea.center().x() + 17, plotArea.top() + plotArea.height() / 3);
    EXPECT_TRUE(Near(image.pixelColor(inside), expected(inside.y())));
    // The back wall's frame.
    EXPECT_EQ(image.pixelColor(plotArea.center().x() + 17, plotArea.top()), QColor(Qt::black));
    // plotArea.left() + plotArea.width() is one past QRect::right(), where the right edge of the
    // frame is expected.
    EXPECT_EQ(image.pixelColor(plotArea.left() + plotArea.width(), plotArea.center().y() + 9), QColor(Qt::black));
}

struct LabelCase {
    double value;
    const char* text;
};

class AxisLabelFormat : public ::testing::TestWithParam<LabelCase> {};

TEST_P(AxisLabelFormat, ThousandsSeparatorsAndAtMostThreeDecimals)
{
    // Rounding comes first and then the text, as the table shows. 123.4567 gives "123.457". Both
    // 0.0004 and -0.0004 give "0", with no minus sign. 0.30000000000000004 gives "0.3".
    EXPECT_EQ(FormatAxisLabel(GetParam().value).toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Table, AxisLabelFormat,
                         ::testing::Values(LabelCase{0, "0"}, LabelCase{199, "199"}, LabelCase{1000, "1,000"},
                                           LabelCase{1234567.5, "1,234,567.5"}, LabelCase{0.1, "0.1"},
                                           LabelCase{0.30000000000000004, "0.3"}, LabelCase{123.4567, "123.457"},
                                           LabelCase{0.0004, "0"}, LabelCase{-0.0004, "0"}, LabelCase{-1500.25, "-1,500.25"},
                                           LabelCase{2.7755575615628914e-17, "0"}));

struct StepCase {
    double minimum, maximum;
    double step;
};

class LeftAxisLabels : public ChartFixture, public ::testing::WithParamInterface<StepCase> {};

// Bounds are written maximum first. The minimums in the table are all at or below the starting
// maximum of 0 only when they are 0, so the maximum is raised before the minimum moves.
TEST_P(LeftAxisLabels, StepStartsAtTheIncrementAndWidensUntilTheLabelsFit)
{
    const StepCase& c = GetParam();
    chart.LeftAxis().SetMaximum(c.maximum);
    chart.LeftAxis().SetMinimum(c.minimum);
    Settle();
    const QVector<double> ticks = chart.Plot()->yAxis->tickVector();
    ASSERT_GE(ticks.size(), 2);
    // The step is compared with a relative tolerance of 1e-9, so 0.1 computed by floating-point
    // steps still matches.
    EXPECT_NEAR(ticks[1] - ticks[0], c.step, c.step * 1e-9);
    const double pixels = std::abs(chart.Plot()->yAxis->coordToPixel(ticks[1]) - chart.Plot()->yAxis->coordToPixel(ticks[0]));
    // Adjacent labels are at least one text line apart in pixels. For 0 to 10000, the step has to
    // widen from the 0.1 increment to 1000.
    EXPECT_GE(pixels, QFontMetrics(chart.Plot()->yAxis->tickLabelFont()).height()) << "labels must not overlap";
}

INSTANTIATE_TEST_SUITE_P(Table, LeftAxisLabels,
                         ::testing::Values(StepCase{0, 0.4, 0.1}, StepCase{100, 101, 0.1}, StepCase{0, 10, 1},
                                           StepCase{0, 1000, 100}, StepCase{199, 207, 1}, StepCase{0, 10000, 1000}));

class BottomAxisLabels : public ChartFixture, public ::testing::WithParamInterface<StepCase> {};

// The step is the smallest of 1, 2 and 5 times a power of ten at which the
// wider bound's label, with a tenth more, fits between two ticks, also when
// the same bounds come back after others (label widths are kept).
TEST_P(BottomAxisLabels, StepIsTheSmallestAtWhichTheBoundsLabelsFit)
{
    const StepCase& c = GetParam();
    // The same bounds are set three times: at their value, shifted up by a million (wider labels),
    // and back at their value. The step must be minimal each time.
    for (const double shift : {0.0, 1000000.0, 0.0}) {
        // First the maximum is raised to at least the new one, so that at each write the minimum
        // stays at or below the maximum.
        chart.BottomAxis().SetMaximum(std::max(chart.BottomAxis().Maximum(), c.maximum + shift));
        chart.BottomAxis().SetMinimum(c.minimum + shift);
        chart.BottomAxis().SetMaximum(c.maximum + shift);
        Settle();
        const QFontMetrics metrics(chart.Plot()->xAxis->tickLabelFont());
        // The room needed is the wider of the two bound labels plus 10 %. For 0 to 199 this is 1.1
        // times the width of "199".
        const double room = 1.1 * std::max(metrics.horizontalAdvance(FormatAxisLabel(c.minimum + shift)),
                                           metrics.horizontalAdvance(FormatAxisLabel(c.maximum + shift)));
        const double pixelsPerUnit = chart.Plot()->axisRect()->width() / (c.maximum - c.minimum);
        const QVector<double> ticks = chart.Plot()->xAxis->tickVector();
        ASSERT_GE(ticks.size(), 2);
        const double step = ticks[1] - ticks[0];
        // Splits the step into a mantissa of 1, 2 or 5. For example, step 20 gives floor(1.301) =
        // 1, and 20 / 10 = 2. The 1e-9 keeps exact powers of ten from flooring one decade too low.
        const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
        // Gives the next smaller step in the 1-2-5 series: 5 / 2.5 = 2, 2 / 2 = 1, and 1 / 2 =
        // 0.5.
        const double smaller = step / (std::abs(mantissa - 5) < 1e-6 ? 2.5 : 2);
        EXPECT_GE(step * pixelsPerUnit, room) << "shift " << shift;
        // The chosen step fits the room and the next smaller one does not, so the step is the
        // smallest that fits.
        EXPECT_LT(smaller * pixelsPerUnit, room) << "shift " << shift;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BottomAxisLabels,
                         ::testing::Values(StepCase{0, 199, 0}, StepCase{801, 1000, 0}, StepCase{1001, 1200, 0},
                                           StepCase{0, 19.9, 0}));
