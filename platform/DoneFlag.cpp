/*
 * Raising sets the flag under the mutex, queues a quit to every waiting nested loop and wakes
 * blocked waiters. Awaiting registers a nested loop, runs it, then blocks until raised.
 */
#include "platform/DoneFlag.h"

#include <QEventLoop>
#include <QMetaObject>

#include <algorithm>

namespace platform {

void DoneFlag::raise()
{
    std::lock_guard lock(lock_);
    raised_ = true;
    // The quit is queued so that it runs on the loop's own thread, not the raising one.
    for (QEventLoop* loop : waiting_) QMetaObject::invokeMethod(loop, &QEventLoop::quit, Qt::QueuedConnection);
    raisedChanged_.notify_all();
}

bool DoneFlag::isRaised() const
{
    std::lock_guard lock(lock_);
    return raised_;
}

void DoneFlag::awaitHandlingEvents()
{
    QEventLoop loop;
    {
        std::lock_guard lock(lock_);
        if (raised_) return;
        waiting_.push_back(&loop);
    }
    loop.exec();
    std::unique_lock lock(lock_);
    waiting_.erase(std::find(waiting_.begin(), waiting_.end(), &loop));
    raisedChanged_.wait(lock, [this] { return raised_; });
}

} // namespace platform
