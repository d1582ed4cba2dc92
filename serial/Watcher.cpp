#include "serial/Watcher.h"

#include "monitor/Globals.h"
#include "platform/comm/DoneFlag.h"
#include "platform/comm/SystemApi.h"
#include "platform/services/Dialogs.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

using namespace platform;

std::atomic<bool> WatchActive{false};

namespace {

// The watcher of the open port and the flag it raises on leaving its loop;
// none when its start failed or once a teardown has seen it out.
ThreadHandle WatcherThread = nullptr;
std::shared_ptr<DoneFlag> WatcherLeftLoop;
// Watchers seen out of their loop whose threads may still run (one that shows
// its message): each handle is closed once its thread has ended, at the latest
// on the way out.
std::vector<ThreadHandle> EndingWatchers;

// Steps that bring the watcher out of its loop from any wait: the flag first,
// so whichever wait releases it, its next loop check ends it.
void ReleaseWatcher()
{
    WatchActive = false;
    if (ComHandle) Sys().SetCommMask(ComHandle, 0);
    if (ReadDoneEvent) Sys().SetEvent(ReadDoneEvent);
}

// Closes the handles of the watchers that have ended, this one included.
void RetireWatcher(ThreadHandle thread)
{
    EndingWatchers.push_back(thread);
    std::erase_if(EndingWatchers, [](ThreadHandle ending) {
        if (Sys().WaitForSingleObject(ending, 0) != WAIT_OBJECT_0) return false;
        Sys().CloseHandle(ending);
        return true;
    });
}

} // namespace

bool StartWatcher()
{
    WatchActive = true;
    WatcherLeftLoop = std::make_shared<DoneFlag>();
    WatcherThread = Sys().CreateThread([leftLoop = WatcherLeftLoop] { CommWatchThread(*leftLoop); });
    if (!WatcherThread) WatcherLeftLoop.reset();
    return WatcherThread != nullptr;
}

void StopWatcher()
{
    ReleaseWatcher();
    if (const ThreadHandle watcher = WatcherThread) {
        const std::shared_ptr<DoneFlag> leftLoop = WatcherLeftLoop;
        leftLoop->awaitHandlingEvents();
        // A teardown run during the wait may have retired it already.
        if (WatcherThread == watcher) {
            WatcherThread = nullptr;
            WatcherLeftLoop.reset();
            RetireWatcher(watcher);
        }
    }
}

void ShutDownSerialLink()
{
    ReleaseWatcher();
    if (WatcherThread) EndingWatchers.push_back(std::exchange(WatcherThread, nullptr));
    WatcherLeftLoop.reset();
    // A watcher that still runs may be waiting for a message that nobody
    // shows any more.
    const bool stillRunning = std::ranges::any_of(
        EndingWatchers, [](ThreadHandle watcher) { return Sys().WaitForSingleObject(watcher, 0) != WAIT_OBJECT_0; });
    if (stillRunning) AbandonPendingBoxes();
    for (const ThreadHandle watcher : EndingWatchers) {
        Sys().WaitForSingleObject(watcher, INFINITE);
        Sys().CloseHandle(watcher);
    }
    EndingWatchers.clear();
}
