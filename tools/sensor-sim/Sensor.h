#pragma once

// The simulated sensor's protocol: the frames it sends, the commands it takes
// and the settings those commands change. No I/O here.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sensorsim {

inline constexpr std::uint8_t kFrameHead = 0x5A;
inline constexpr std::uint8_t kFrameType = 0x15;
inline constexpr std::uint8_t kCommandHead = 0xA5;

// 5A 5A type N(=3), distance high, distance low, status, check.
using Frame = std::array<std::uint8_t, 8>;

// Low 8 bits of the sum of the bytes; frames and commands end with it.
std::uint8_t CheckByte(std::span<const std::uint8_t> bytes);

// Appends a frame: 5A 5A, type, N, the N payload bytes (N below 256) and the
// check byte of them all. The one frame builder of the simulator, the tests
// and the benchmarks.
void AppendFrame(std::vector<std::uint8_t>& out, std::uint8_t type, std::span<const std::uint8_t> payload);

Frame BuildFrame(std::uint16_t distanceMm, std::uint8_t status);

// Finds commands in the received bytes: A5, a command byte, the threshold
// value when the command byte is A5, then the check byte.
class CommandParser {
public:
    struct Candidate {
        std::vector<std::uint8_t> bytes;
        bool checkOk = false;
    };

    // Takes one byte and returns the commands it completes: usually none or
    // one. A candidate with a wrong check byte is dropped and the bytes after
    // its first one are searched again, so a stray A5 cannot swallow the
    // command that follows it.
    std::vector<Candidate> Feed(std::uint8_t byte);

    // Forgets a partly received command.
    void Reset();

private:
    std::vector<std::uint8_t> pending_;
};

enum class OutputMode { Continuous, Query };

enum class CommandKind {
    ContinuousOutput,
    QueryOutput,
    Save,
    RangeMode,
    MeasurementTime,
    BaudRate,
    AlarmThreshold,
    Unknown,
};

// The settings that the commands change, and the status byte they give.
// Range modes 1 to 3 are short, middle and long; 0 is the power-on mode.
// Time codes 0 to 3 are 55, 110, 200 and 300 ms. The state nibble is 1 while
// the alarm threshold is armed and the distance lies below it, else 0.
class SensorState {
public:
    explicit SensorState(OutputMode output);

    // Applies a command whose check byte has been verified.
    CommandKind Apply(std::span<const std::uint8_t> command);

    std::uint8_t Status(std::uint16_t distanceMm) const;
    OutputMode output() const { return output_; }
    int rangeMode() const { return rangeMode_; }
    int timeCode() const { return timeCode_; }
    std::chrono::milliseconds MeasurementTime() const;
    // Empty while threshold detection is off (PWM output instead).
    std::optional<int> alarmThresholdMm() const { return alarmThresholdMm_; }

private:
    OutputMode output_;
    int rangeMode_ = 0;
    int timeCode_ = 0;
    std::optional<int> alarmThresholdMm_;
};

// What a command asks for, in words, for the simulator's log.
std::string Describe(std::span<const std::uint8_t> command);

// "A5 15 BA"
std::string HexText(std::span<const std::uint8_t> bytes);

} // namespace sensorsim
