#include "chart/TChart.h"

#include "chart/private/ChartPlot.h"
#include "chart/private/TChartTicker.h"

#include <qcustomplot.h>

#include <QHBoxLayout>
#include <QPainter>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>

namespace {

const QString kTitle =
    QStringLiteral("鼠标左键点击波形往左上为缩小，右下为放大；鼠标右击不放可上下左右拖动波形");
constexpr int kBevelWidth = 1;
constexpr int kBorderWidth = 4;
constexpr int kFrameWidth = 2 * kBevelWidth + kBorderWidth;
constexpr int kMarginTopBottomPercent = 5;
constexpr int kMarginLeftRightPercent = 3;

// "Arial", or a face with its metrics where Arial is missing.
QFont ArialFont(int pixelSize)
{
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}

// The title as a pixmap, made again only when its place changes, and its
// size measured once: laying out the text at every redraw would cost more
// than the line.
class StaticTitle : public QCPTextElement {
public:
    using QCPTextElement::QCPTextElement;

    QSize minimumOuterSizeHint() const override
    {
        Measure();
        return minimum_;
    }
    QSize maximumOuterSizeHint() const override
    {
        Measure();
        return maximum_;
    }

protected:
    void draw(QCPPainter* painter) override
    {
        const qreal ratio = painter->device()->devicePixelRatioF();
        if (shown_.isNull() || shown_.deviceIndependentSize() != QSizeF(mRect.size()) || shown_.devicePixelRatio() != ratio
            || shownText_ != mText || shownFont_ != mFont) {
            shown_ = QPixmap(mRect.size() * ratio);
            shown_.setDevicePixelRatio(ratio);
            shown_.fill(Qt::transparent);
            QCPPainter text(&shown_);
            text.setFont(mainFont());
            text.setPen(QPen(mainTextColor()));
            text.drawText(QRect(QPoint(), mRect.size()), textFlags(), mText, &textBounds_);
            shownText_ = mText;
            shownFont_ = mFont;
        }
        mTextBoundingRect = textBounds_.translated(mRect.topLeft());
        painter->drawPixmap(mRect.topLeft(), shown_);
    }

private:
    void Measure() const
    {
        if (measuredText_ == mText && measuredFont_ == mFont && measuredMargins_ == mMargins)
            return;
        minimum_ = QCPTextElement::minimumOuterSizeHint();
        maximum_ = QCPTextElement::maximumOuterSizeHint();
        measuredText_ = mText;
        measuredFont_ = mFont;
        measuredMargins_ = mMargins;
    }

    mutable QSize minimum_;
    mutable QSize maximum_;
    mutable QString measuredText_;
    mutable QFont measuredFont_;
    mutable QMargins measuredMargins_{-1, -1, -1, -1};
    QPixmap shown_;
    QString shownText_;
    QFont shownFont_;
    QRect textBounds_;
};

// QCustomPlot keeps at most 16 tick labels as pixmaps, and the bottom axis
// alone shows 40: each redraw would lay out and render every label again.
// The cache sits in protected members; pointers to them reach it.
struct AxisPainterOf : QCPAxis {
    static QCPAxisPainterPrivate* Get(QCPAxis* axis) { return axis->*(&AxisPainterOf::mAxisPainter); }
};
struct LabelCacheOf : QCPAxisPainterPrivate {
    static auto& Get(QCPAxisPainterPrivate* painter) { return painter->*(&LabelCacheOf::mLabelCache); }
};
constexpr int kCachedTickLabels = 128;

// Hands the drawing an axis' bounds; a range of width 0 gets a tiny width,
// which the drawing needs (it ignores an empty range).
void ShowBounds(const TChartAxis& axis, QCPAxis* drawn)
{
    double lower = axis.Minimum();
    double upper = axis.Maximum();
    if (lower == upper) {
        const double half = std::max(std::abs(lower), 1.0) * 1e-9;
        lower -= half;
        upper += half;
    }
    drawn->setRange(lower, upper);
}

} // namespace

TChart::TChart(QWidget* parent)
    : QWidget(parent),
      // Vertical gradient over the whole drawing, greyish at the top to white
      // at the bottom.
      plot_(new ChartPlot(QColor(202, 188, 181), Qt::white, this)),
      series_(plot_->addGraph(plot_->xAxis, plot_->yAxis), bottomAxis_, leftAxis_, [this] { MarkForRedraw(); }),
      mouse_(plot_, bottomAxis_, leftAxis_)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kFrameWidth, kFrameWidth, kFrameWidth, kFrameWidth);
    layout->addWidget(plot_);
    // Like the pack's chart, it takes no keyboard focus.
    plot_->setFocusPolicy(Qt::NoFocus);

    ApplySettings();
    bottomAxis_.SetOnChange([this] { MarkForRedraw(); });
    leftAxis_.SetOnChange([this] { MarkForRedraw(); });
    connect(plot_, &QCustomPlot::beforeReplot, this, &TChart::PrepareReplot);
    MarkForRedraw();
}

void TChart::ApplySettings()
{
    // Two-dimensional, no legend.
    plot_->legend->setVisible(false);

    auto* title = new StaticTitle(plot_, kTitle, ArialFont(14));
    title->setTextColor(Qt::black);
    plot_->plotLayout()->insertRow(0);
    plot_->plotLayout()->addElement(0, 0, title);
    plot_->plotLayout()->setAutoMargins(QCP::msNone);
    // Nothing is drawn on the overlay; as a buffered layer of its own it
    // would give replot() a second paint buffer to fill.
    plot_->layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);

    // The back wall: framed, not filled, so the gradient shows through.
    auto* backWall = new QCPItemRect(plot_);
    backWall->topLeft->setType(QCPItemPosition::ptAxisRectRatio);
    backWall->topLeft->setCoords(0, 0);
    backWall->bottomRight->setType(QCPItemPosition::ptAxisRectRatio);
    backWall->bottomRight->setCoords(1, 1);
    backWall->setPen(QPen(Qt::black));
    backWall->setBrush(Qt::NoBrush);
    backWall->setClipToAxisRect(false);
    backWall->setSelectable(false);

    QCPAxis* bottom = plot_->xAxis;
    bottom->setTicker(QSharedPointer<TChartTicker>::create(bottom, 0.0, 0));
    bottom->setSubTicks(false);
    bottom->setTickLength(0, 4);
    bottom->setTickLabelFont(ArialFont(11));
    bottomAxis_.SetAutomatic(false);
    bottomAxis_.SetBounds(0.0, 199.0);

    QCPAxis* left = plot_->yAxis;
    left->setTicker(QSharedPointer<TChartTicker>::create(left, 0.1, 3));
    left->setTickLength(5, 0);
    left->setSubTickLength(0, 2);
    left->setTickLabelFont(ArialFont(11));
    leftAxis_.SetAutomatic(false);
    leftAxis_.SetBounds(0.0, 0.0);

    for (QCPAxis* axis : {bottom, left})
        LabelCacheOf::Get(AxisPainterOf::Get(axis)).setMaxCost(kCachedTickLabels);

    // Only the axes that carry the series are drawn. The others would still
    // make their ticks and labels at every redraw.
    for (QCPAxis* hidden : {plot_->xAxis2, plot_->yAxis2}) {
        hidden->setVisible(false);
        hidden->setTicks(false);
        hidden->setTickLabels(false);
    }

    QCPGraph* line = plot_->graph(0);
    line->setPen(QPen(Qt::red, 3));
    line->setLineStyle(QCPGraph::lsLine);
    line->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
    line->setAdaptiveSampling(true);
    // Drawn segment by segment: one stroke of the whole 3-pixel line costs
    // the antialiasing rasteriser about twice as much. The segments' square
    // ends fill the bends: it looks like the one stroke but at the tip of a
    // sharp spike, which comes out about a pixel longer.
    plot_->setPlottingHint(QCP::phFastPolylines);
    // The hidden legend is still laid out at every redraw, and its entry for
    // the line measures the line's name each time.
    line->removeFromLegend();
}

void TChart::MarkForRedraw()
{
    if (!preparing_) redraw_.Arm();
}

void TChart::Redraw()
{
    // The plot is drawn when it is painted (see ChartPlot), prepared then.
    static_cast<ChartPlot*>(plot_)->UpdateChangingPart();
}

void TChart::PrepareReplot()
{
    // This redraw shows every change so far, whoever asked for it.
    redraw_.Ran();
    preparing_ = true;
    const int horizontal = qRound(width() * kMarginLeftRightPercent / 100.0);
    const int vertical = qRound(height() * kMarginTopBottomPercent / 100.0);
    plot_->plotLayout()->setMargins(QMargins(horizontal, vertical, horizontal, vertical));
    FitAutomaticAxes();
    ShowBounds(bottomAxis_, plot_->xAxis);
    ShowBounds(leftAxis_, plot_->yAxis);
    preparing_ = false;
}

void TChart::FitAutomaticAxes()
{
    QCPGraphDataContainer& points = *plot_->graph(0)->data();
    if (points.isEmpty())
        return;
    bool found = false;
    if (bottomAxis_.Automatic()) {
        const QCPRange keys = points.keyRange(found);
        if (found)
            bottomAxis_.SetBounds(keys.lower, keys.upper);
    }
    if (leftAxis_.Automatic()) {
        const QCPRange values = points.valueRange(found);
        if (found)
            leftAxis_.SetBounds(values.lower, values.upper);
    }
}

void TChart::paintEvent(QPaintEvent*)
{
    // Raised outer and inner bevel with the border between them.
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    qDrawShadePanel(&painter, rect(), palette(), false, kBevelWidth);
    const int inset = kBevelWidth + kBorderWidth;
    qDrawShadePanel(&painter, rect().adjusted(inset, inset, -inset, -inset), palette(), false, kBevelWidth);
}
