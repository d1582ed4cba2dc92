#pragma once

#include <QBasicTimer>
#include <QRect>
#include <QScrollBar>
#include <QStyle>

// A scroll bar that repaints when what it shows has changed, looked at once
// the events already queued have run. A log that grows by a line and then
// scrolls to its end changes the bar's range and value at every read, while
// its slider, once at its smallest and at the end, stays where it is.
class SteadyScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit SteadyScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // What the style draws the bar from.
    struct Look {
        QRect rect;
        QRect slider;
        QRect addPage;
        QRect subPage;
        QStyle::State state;
        QStyle::SubControls active;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look&) const = default;
    };

    Look Current() const;

    Look painted_;
    // A timer due at once rather than a posted call: posting wakes the
    // event loop, at every read.
    QBasicTimer review_;
};
