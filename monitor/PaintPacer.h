#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

// Paints a window at most about 30 times a second. Qt paints a window once
// per pass of the event loop in which it changed, and a window fed one reading
// per read changes at every pass. The pacer holds back the window's update
// requests that come within one interval of its last paint and lets one
// through when the interval is over, which paints all that changed meanwhile
// at once. A change after a quiet spell is painted at once, as before.
class PaintPacer : public QObject {
public:
    explicit PaintPacer(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    QElapsedTimer sincePaint_;
    QTimer resume_;
};
