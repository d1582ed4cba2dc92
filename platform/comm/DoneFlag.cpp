/*
 * Guards a one-shot flag with a mutex: awaitHandlingEvents records its thread's event dispatcher,
 * then processes events until raise sets the flag and wakes that dispatcher.
 */
#include "platform/comm/DoneFlag.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

namespace platform {

void DoneFlag::raise()
{
    std::lock_guard lock(lock_);
    raised_ = true;
    if (waiting_) waiting_->wakeUp();
}

bool DoneFlag::isRaised() const
{
    std::lock_guard lock(lock_);
    return raised_;
}

void DoneFlag::awaitHandlingEvents()
{
    {
        std::lock_guard lock(lock_);
        waiting_ = QThread::currentThread()->eventDispatcher();
    }
    while (!isRaised()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace platform
