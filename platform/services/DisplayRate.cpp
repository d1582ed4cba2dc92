/*
 * Example: Arm 10 ms after Ran starts a 23 ms timer, and before any Ran it starts at 0. Arm on a
 * running timer keeps its deadline.
 */
#include "platform/services/DisplayRate.h"

#include <algorithm>

DisplayRate::DisplayRate(std::function<void()> action)
{
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, std::move(action));
}

void DisplayRate::Arm()
{
    if (timer_.isActive()) return;
    const qint64 since = sinceRan_.isValid() ? sinceRan_.elapsed() : IntervalMs;
    timer_.start(static_cast<int>(std::max<qint64>(0, IntervalMs - since)));
}

void DisplayRate::Ran()
{
    timer_.stop();
    sinceRan_.start();
}
