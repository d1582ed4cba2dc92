#pragma once

#include <condition_variable>
#include <mutex>
#include <vector>

class QEventLoop;

namespace platform {

// A one-shot flag that any thread raises and the UI thread awaits while it
// goes on handling its events (timers, posted events, clicks).
class DoneFlag {
public:
    void raise();
    bool isRaised() const;

    // Runs a nested event loop until the flag is raised; waits of nested
    // handlers may stack up, each ends when the flag is raised. When the
    // application ends every loop early, the rest of the wait blocks, so
    // raising must never need the UI thread.
    void awaitHandlingEvents();

private:
    mutable std::mutex lock_;
    std::condition_variable raisedChanged_;
    bool raised_ = false;
    std::vector<QEventLoop*> waiting_;
};

} // namespace platform
