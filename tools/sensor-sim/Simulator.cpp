#include "tools/sensor-sim/Simulator.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace sensorsim {

using namespace std::chrono_literals;

namespace {

// Frames queued at once under --stress: big writes, few wake-ups.
constexpr std::size_t kStressBatch = 512;
// A streamed frame that finds this much still unwritten is lost, as it
// would be on a line whose reader has stopped reading.
constexpr std::size_t kMaxPending = 4096;
// Late ticks made up in one wake-up before the schedule starts afresh.
constexpr int kMaxCatchUp = 64;
// How often to look for a program opening the slave while none holds it.
constexpr auto kPeerCheck = 50ms;
// After the last counted frame: the reader gets this long to read it, since
// closing the master drops what the slave has not read yet.
constexpr auto kDrainCheck = 10ms;
constexpr auto kDrainSettle = 20ms;
constexpr auto kDrainLimit = 1s;

void Log(const std::string& text)
{
    std::fprintf(stderr, "sensor-sim: %s\n", text.c_str());
}

} // namespace

Simulator::Simulator(const Options& options, PseudoTerminal& terminal)
    : options_(options),
      terminal_(terminal),
      sensor_(options.start),
      source_(options.seed, options.badCheckPercent)
{
    if (options.hangupAfterSeconds)
        hangupAt_ = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(*options.hangupAfterSeconds));
}

void Simulator::Run(const sigset_t& waitMask, const volatile std::sig_atomic_t& stop)
{
    while (!stop) {
        const auto now = Clock::now();
        if (hangupAt_ && now >= *hangupAt_) {
            Log("hanging up");
            return;
        }
        NotePeer(now);
        if (peer_) {
            ReadCommands(now);
            Stream(now);
            Flush();
        }
        if (Finished(now)) {
            Log("sent " + std::to_string(framesQueued_) + " frames");
            return;
        }

        const bool unsent = outSent_ < out_.size();
        const bool streaming = sensor_.output() == OutputMode::Continuous && !CountReached();
        pollfd entry{terminal_.master(), POLLIN, 0};
        if (unsent || (options_.stress && streaming))
            entry.events |= POLLOUT;
        timespec timeout{};
        const auto wake = NextWake(now);
        if (wake) {
            const auto wait = std::max(Clock::duration::zero(), *wake - now);
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
            timeout.tv_sec = seconds.count();
            timeout.tv_nsec = std::chrono::nanoseconds(wait - seconds).count();
        }
        // Without a peer the master reports a hang-up at once, so it stays
        // out of the set and the wait is a plain sleep.
        ppoll(&entry, peer_ ? 1 : 0, wake ? &timeout : nullptr, &waitMask);
    }
    Log("stopped");
}

void Simulator::NotePeer(Clock::time_point now)
{
    const bool present = terminal_.peerPresent();
    if (present == peer_)
        return;
    if (!present) {
        // What the peer wrote before it closed still counts; a command it
        // left half-written does not carry over to the next one.
        ReadCommands(now);
        out_.clear();
        outSent_ = 0;
        terminal_.discardUnread();
        Log("terminal closed");
    } else {
        Log("terminal opened");
        nextFrame_ = now + Period();
    }
    peer_ = present;
    parser_.Reset();
}

void Simulator::ReadCommands(Clock::time_point now)
{
    std::uint8_t buffer[256];
    ssize_t count = 0;
    // EIO means the peer has just left; the next look at the peer notices.
    while ((count = read(terminal_.master(), buffer, sizeof buffer)) > 0) {
        for (ssize_t i = 0; i < count; ++i) {
            for (const auto& candidate : parser_.Feed(buffer[i])) {
                const std::string hex = HexText(candidate.bytes);
                if (!candidate.checkOk) {
                    Log("ignored " + hex + ": wrong check byte");
                    continue;
                }
                Log(hex + ": " + Describe(candidate.bytes));
                switch (sensor_.Apply(candidate.bytes)) {
                case CommandKind::QueryOutput:
                    if (!CountReached())
                        QueueFrame();
                    break;
                case CommandKind::ContinuousOutput:
                case CommandKind::MeasurementTime:
                    nextFrame_ = now + Period();
                    break;
                default:
                    break;
                }
            }
        }
    }
}

void Simulator::Stream(Clock::time_point now)
{
    if (sensor_.output() != OutputMode::Continuous || CountReached())
        return;
    if (options_.stress) {
        if (outSent_ < out_.size())
            return;
        for (std::size_t i = 0; i < kStressBatch && !CountReached(); ++i)
            QueueFrame();
        return;
    }
    for (int i = 0; nextFrame_ <= now && i < kMaxCatchUp && !CountReached(); ++i) {
        if (out_.size() - outSent_ < kMaxPending)
            QueueFrame();
        nextFrame_ += Period();
    }
    if (nextFrame_ <= now)
        nextFrame_ = now + Period();
}

void Simulator::QueueFrame()
{
    const Frame frame = source_.Next(sensor_);
    out_.insert(out_.end(), frame.begin(), frame.end());
    ++framesQueued_;
}

void Simulator::Flush()
{
    while (outSent_ < out_.size()) {
        const ssize_t written =
            write(terminal_.master(), out_.data() + outSent_, out_.size() - outSent_);
        if (written < 0) {
            if (errno == EAGAIN)
                return;
            break;  // the peer is gone, and what was left unwritten with it
        }
        outSent_ += static_cast<std::size_t>(written);
    }
    out_.clear();
    outSent_ = 0;
}

bool Simulator::CountReached() const
{
    return options_.count && framesQueued_ >= *options_.count;
}

bool Simulator::Finished(Clock::time_point now)
{
    if (!CountReached() || outSent_ < out_.size())
        return false;
    if (!peer_)
        return true;
    if (!finishingSince_)
        finishingSince_ = now;
    const auto waited = now - *finishingSince_;
    if (waited >= kDrainLimit)
        return true;
    if (waited < kDrainSettle)
        return false;
    const auto unread = terminal_.unreadBytes();
    return unread && *unread == 0;
}

Simulator::Clock::duration Simulator::Period() const
{
    if (options_.rateHz)
        return std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / *options_.rateHz));
    return sensor_.MeasurementTime();
}

std::optional<Simulator::Clock::time_point> Simulator::NextWake(Clock::time_point now) const
{
    std::optional<Clock::time_point> wake = hangupAt_;
    const auto consider = [&wake](Clock::time_point when) {
        if (!wake || when < *wake)
            wake = when;
    };
    if (!peer_)
        consider(now + kPeerCheck);
    else if (finishingSince_)
        consider(now + kDrainCheck);
    else if (sensor_.output() == OutputMode::Continuous && !options_.stress && !CountReached())
        consider(nextFrame_);
    return wake;
}

} // namespace sensorsim
