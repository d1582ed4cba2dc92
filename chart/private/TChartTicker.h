#pragma once

#include <qcustomplot.h>

#include <QFont>
#include <QHash>
#include <QString>

// The pack's axis labels: steps of 1, 2 and 5 times a power of ten, starting
// at the axis' increment and widened until the labels fit along the axis, a
// fixed number of minor ticks between two labels, and the label format
// "#,##0.###".
class TChartTicker : public QCPAxisTicker {
public:
    // increment: the smallest step between labels (0: none).
    TChartTicker(const QCPAxis* axis, double increment, int minorTickCount);

    double Increment() const { return increment_; }
    int MinorTickCount() const { return minorTickCount_; }

protected:
    double getTickStep(const QCPRange& range) override;
    int getSubTickCount(double tickStep) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;

private:
    int LabelWidth(const QString& text);

    const QCPAxis* axis_;
    double increment_;
    int minorTickCount_;
    QFont measuredFont_;
    QHash<QString, int> widths_;
};

// A value as "#,##0.###" shows it: thousands separators, at most three
// decimals, no trailing zeros.
QString FormatAxisLabel(double value);
