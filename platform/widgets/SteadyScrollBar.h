#pragma once

#include <QPixmap>
#include <QRect>
#include <QScrollBar>
#include <QStyle>

// A scroll bar that draws itself from a picture of its last look while that
// look stays. A log that grows by a line and then scrolls to its end changes
// the bar's range and value at every read, and Qt repaints it each time,
// while its slider, once at its smallest and at the end, stays where it is;
// the style's pattern-filled groove costs far more than the picture.
class SteadyScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit SteadyScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // What the style draws the bar from, but for the pointer: while the
    // pointer is over the bar or a button is held, or while the range is
    // empty, QScrollBar draws it afresh.
    struct Look {
        QRect rect;
        QRect slider;
        QRect addPage;
        QRect subPage;
        QStyle::State state;
        QPalette palette;
        const QStyle* style = nullptr;
        qreal pixelRatio = 1;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look&) const = default;
    };

    Look Current() const;

    Look pictured_;
    QPixmap picture_;
};
