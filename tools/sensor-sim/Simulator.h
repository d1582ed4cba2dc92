#pragma once

// The simulator's loop: answers commands and streams frames on the
// pseudo-terminal while someone holds its slave open.

#include "tools/pty/PseudoTerminal.h"
#include "tools/sensor-sim/FrameSource.h"
#include "tools/sensor-sim/Options.h"
#include "tools/sensor-sim/Sensor.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <optional>
#include <signal.h>
#include <vector>

namespace sensorsim {

class Simulator {
public:
    Simulator(const Options& options, PseudoTerminal& terminal);

    // Runs until the frame count is sent and read, the hang-up time comes or
    // stop is set. Waits with waitMask as the signal mask, so a stop signal
    // blocked everywhere else wakes the wait.
    void Run(const sigset_t& waitMask, const volatile std::sig_atomic_t& stop);

private:
    using Clock = std::chrono::steady_clock;

    void NotePeer(Clock::time_point now);
    void ReadCommands(Clock::time_point now);
    void Stream(Clock::time_point now);
    void QueueFrame();
    void Flush();
    bool CountReached() const;
    bool Finished(Clock::time_point now);
    Clock::duration Period() const;
    std::optional<Clock::time_point> NextWake(Clock::time_point now) const;

    const Options& options_;
    PseudoTerminal& terminal_;
    SensorState sensor_;
    CommandParser parser_;
    FrameSource source_;
    std::vector<std::uint8_t> out_;
    std::size_t outSent_ = 0;
    std::uint64_t framesQueued_ = 0;
    bool peer_ = false;
    Clock::time_point nextFrame_;
    std::optional<Clock::time_point> hangupAt_;
    std::optional<Clock::time_point> finishingSince_;
};

} // namespace sensorsim
