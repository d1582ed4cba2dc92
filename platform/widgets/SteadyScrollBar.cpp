#include "platform/widgets/SteadyScrollBar.h"

#include <QStyleOptionSlider>
#include <QTimerEvent>

SteadyScrollBar::SteadyScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent)
{
}

void SteadyScrollBar::sliderChange(SliderChange change)
{
    if (change == SliderOrientationChange) {
        QScrollBar::sliderChange(change);
        return;
    }
    // A range change is often followed by a value change that takes the
    // slider back: look once both are done.
    if (!review_.isActive())
        review_.start(0, this);
}

void SteadyScrollBar::paintEvent(QPaintEvent* event)
{
    painted_ = Current();
    QScrollBar::paintEvent(event);
}

SteadyScrollBar::Look SteadyScrollBar::Current() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const auto rect = [&](QStyle::SubControl part) {
        return style()->subControlRect(QStyle::CC_ScrollBar, &option, part, this);
    };
    return {option.rect,
            rect(QStyle::SC_ScrollBarSlider),
            rect(QStyle::SC_ScrollBarAddPage),
            rect(QStyle::SC_ScrollBarSubPage),
            option.state,
            option.activeSubControls,
            option.sliderValue == option.minimum,
            option.sliderValue == option.maximum};
}

void SteadyScrollBar::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != review_.timerId()) {
        QScrollBar::timerEvent(event);
        return;
    }
    review_.stop();
    if (Current() != painted_)
        QScrollBar::sliderChange(SliderValueChange);
}
