#pragma once

#include "platform/services/DisplayRate.h"

#include <QObject>

class QWidget;

// Paints a window when the events already queued have been handled, and at
// most about 30 times a second. Qt paints a window once per pass of the event
// loop in which it changed, and a window fed one reading per read changes at
// every pass. The pacer holds back the window's update request and lets it
// through from a timer: at once (after the events and timers already due,
// so a chart redrawn from a timer of its own is painted in the same go) when
// the last paint is an interval ago, otherwise when the interval is over.
class PaintPacer : public QObject {
public:
    explicit PaintPacer(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    DisplayRate resume_;
    bool resuming_ = false;
};
