#pragma once

#include "platform/comm/SystemApi.h"

namespace platform {

// The implementation on Linux: terminals through termios2, poll and eventfd;
// events on a mutex and condition variable; std::thread; posted Qt events.
SystemApi& PosixApi();

} // namespace platform
