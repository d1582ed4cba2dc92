/*
 * Paints the scroll bar from a cached pixmap while its look stays the same. QScrollBar paints it
 * itself, and the cache is dropped, while the range is empty, the pointer is over the bar, the
 * slider is held or any mouse button is down. Current gathers the rectangles, state, palette,
 * style, pixel ratio and end flags. The style redraws the picture only when these differ from the
 * look last pictured.
 */
#include "platform/widgets/SteadyScrollBar.h"

#include <QGuiApplication>
#include <QPainter>
#include <QStyleOptionSlider>

SteadyScrollBar::SteadyScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent)
{
}

void SteadyScrollBar::paintEvent(QPaintEvent* event)
{
    // An empty range is drawn otherwise by QScrollBar than from the style
    // option alone.
    if (minimum() == maximum() || underMouse() || isSliderDown()
        || QGuiApplication::mouseButtons() != Qt::NoButton) {
        picture_ = QPixmap();
        QScrollBar::paintEvent(event);
        return;
    }
    const Look look = Current();
    if (picture_.isNull() || look != pictured_) {
        // Sized in device pixels and tagged with the ratio, so drawing it at (0, 0) covers the
        // widget at its logical size and stays sharp.
        picture_ = QPixmap(size() * look.pixelRatio);
        picture_.setDevicePixelRatio(look.pixelRatio);
        picture_.fill(Qt::transparent);
        // As QScrollBar draws itself with no part under the pointer or held.
        QStyleOptionSlider option;
        initStyleOption(&option);
        option.subControls = QStyle::SC_All;
        option.activeSubControls = QStyle::SC_None;
        QPainter painter(&picture_);
        style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, this);
        pictured_ = look;
    }
    QPainter(this).drawPixmap(0, 0, picture_);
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
            option.palette,
            style(),
            devicePixelRatio(),
            option.sliderValue == option.minimum,
            option.sliderValue == option.maximum};
}
