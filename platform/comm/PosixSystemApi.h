#pragma once

#include "platform/comm/SystemApi.h"

#include <chrono>

namespace platform {

// The comm-event wait hands a stream over in batches, the way a UART's
// receive FIFO or a USB adapter's latency timer does: a character after a
// quiet spell is reported at once, a stream of small writes (each of which a
// pseudo-terminal passes on alone) every ReceivedReportGap, and an input
// queue found at ReceivedReportLevel bytes or more at once, so that a fast
// stream is not slowed. While a report is held back, input does not wake
// the wait (a wake-up per write is what the hold saves): what came
// meanwhile, however much, is reported when the hold ends, at most
// ReceivedReportGap later.
inline constexpr std::chrono::milliseconds ReceivedReportGap{5};
inline constexpr std::uint32_t ReceivedReportLevel = 1024;

// After a hang-up every comm-event wait fails: the first at once, each later
// one FailedWaitGap after the one before, so that a caller that retries (the
// watcher, until the port is shut) does not spin. A mask change or a cancel
// ends that pause at once, as it ends any wait.
inline constexpr std::chrono::milliseconds FailedWaitGap{50};

// The implementation on Linux: terminals through termios2, poll and eventfd;
// events on a mutex and condition variable; std::thread; posted Qt events.
SystemApi& PosixApi();

} // namespace platform
