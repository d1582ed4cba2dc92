#pragma once

#include <mutex>

class QAbstractEventDispatcher;

namespace platform {

// A one-shot flag that any thread raises and the UI thread awaits while it
// goes on handling its events (timers, posted events, clicks).
class DoneFlag {
public:
    void raise();
    bool isRaised() const;

    // Handles events until the flag is raised, also while the application is
    // on its way out; waits of nested handlers may stack up, each ends when
    // the flag is raised. Raising must therefore never need the UI thread.
    void awaitHandlingEvents();

private:
    mutable std::mutex lock_;
    bool raised_ = false;
    // The awaiting thread's dispatcher, woken by raise(); nothing is posted
    // across threads.
    QAbstractEventDispatcher* waiting_ = nullptr;
};

} // namespace platform
