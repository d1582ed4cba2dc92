#include "chart/private/TChartTicker.h"

#include <QFontMetrics>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// Widths kept for the labels of the last scrolled bounds: the bottom axis'
// upper bound comes back as its lower bound 199 points later.
constexpr int kKeptWidths = 512;

// The next step of the 1, 2, 5 sequence above step.
double NextStep(double step)
{
    const double magnitude = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    const double mantissa = step / magnitude;
    if (mantissa < 1.5)
        return 2 * magnitude;
    if (mantissa < 3.5)
        return 5 * magnitude;
    return 10 * magnitude;
}

} // namespace

TChartTicker::TChartTicker(const QCPAxis* axis, double increment, int minorTickCount)
    : axis_(axis), increment_(increment), minorTickCount_(minorTickCount)
{
}

double TChartTicker::getTickStep(const QCPRange& range)
{
    const bool vertical = axis_->orientation() == Qt::Vertical;
    // Room one label takes along the axis, with a tenth of it kept free
    // toward its neighbour.
    const int labelSize = vertical ? QFontMetrics(axis_->tickLabelFont()).height()
                                   : std::max(LabelWidth(FormatAxisLabel(range.lower)),
                                              LabelWidth(FormatAxisLabel(range.upper)));
    const double labelRoom = labelSize * 1.1;
    const int pixels = std::max(1, vertical ? axis_->axisRect()->height() : axis_->axisRect()->width());
    const double smallest = range.size() * labelRoom / pixels;

    double step = increment_ > 0 ? increment_ : std::pow(10.0, std::floor(std::log10(smallest)));
    if (!(step > 0) || !std::isfinite(step))
        return range.size();
    while (step < smallest)
        step = NextStep(step);
    return step;
}

int TChartTicker::LabelWidth(const QString& text)
{
    // Laying out a text costs more than the rest of the ticks.
    if (measuredFont_ != axis_->tickLabelFont()) {
        widths_.clear();
        measuredFont_ = axis_->tickLabelFont();
    }
    const auto kept = widths_.constFind(text);
    if (kept != widths_.cend())
        return *kept;
    if (widths_.size() >= kKeptWidths)
        widths_.clear();
    const int width = QFontMetrics(measuredFont_).horizontalAdvance(text);
    widths_.insert(text, width);
    return width;
}

int TChartTicker::getSubTickCount(double)
{
    return minorTickCount_;
}

QString TChartTicker::getTickLabel(double tick, const QLocale&, QChar, int)
{
    return FormatAxisLabel(tick);
}

QString FormatAxisLabel(double value)
{
    // Made once: every redraw formats some fifty labels.
    static const QLocale format(QLocale::English, QLocale::UnitedStates);
    QString text = format.toString(value, 'f', 3);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}
