#pragma once

#include <utility>

namespace platform {

void ShowUnhandled(); // shows the exception in flight in the exception box

// Runs a handler so that no exception crosses Qt's event loop: one that the
// handler leaves unhandled ends it and is shown in the exception box.
template <typename Handler>
void RunGuarded(Handler&& handler)
{
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        ShowUnhandled();
    }
}

} // namespace platform
