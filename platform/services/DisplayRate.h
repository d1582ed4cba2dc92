#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

// Runs an action at most about 30 times a second, for drawing at display
// rate: Arm() starts a single-shot timer that runs out at once (after the
// events already queued) when the action last ran an interval ago, otherwise
// when the interval is over. Ran() marks the action as just done, also when
// something else started it.
class DisplayRate {
public:
    static constexpr qint64 IntervalMs = 33;

    explicit DisplayRate(std::function<void()> action);

    void Arm();
    bool Armed() const { return timer_.isActive(); }
    void Ran();

private:
    QTimer timer_;
    QElapsedTimer sinceRan_;
};
