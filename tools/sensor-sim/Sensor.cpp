/*
 * Encodes the simulated sensor's frames and decodes its commands. AppendFrame builds any frame
 * with its check byte, and BuildFrame packs a distance and status into the fixed eight-byte Frame.
 * CommandParser buffers bytes from an A5 onward and returns each complete candidate with its check
 * verdict; SensorState::Apply updates output mode, range mode, time code and alarm threshold from
 * a verified one, and Status packs those settings into the status byte. Describe and HexText turn
 * commands into log text.
 */
#include "tools/sensor-sim/Sensor.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace sensorsim {

namespace {

// The threshold byte counts in steps of 20 mm; 4.8 m and above switch
// threshold detection off.
constexpr int kThresholdStepMm = 20;
constexpr std::uint8_t kThresholdOff = 0xF0;

std::size_t CommandLength(const std::vector<std::uint8_t>& bytes)
{
    // A5 A5 1E ck is four bytes, A5 45 ck three; with under two bytes buffered this answers 3, so
    // Feed keeps waiting.
    return bytes.size() >= 2 && bytes[1] == kCommandHead ? 4 : 3;
}

} // namespace

std::uint8_t CheckByte(std::span<const std::uint8_t> bytes)
{
    // Summing as unsigned and casting keeps the low 8 bits: A5 + 15 = BA.
    return static_cast<std::uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

void AppendFrame(std::vector<std::uint8_t>& out, std::uint8_t type, std::span<const std::uint8_t> payload)
{
    const std::size_t start = out.size();
    out.insert(out.end(), {kFrameHead, kFrameHead, type, static_cast<std::uint8_t>(payload.size())});
    out.insert(out.end(), payload.begin(), payload.end());
    // The span starts at this frame's first head byte, so earlier contents of out do not enter the
    // check.
    out.push_back(CheckByte(std::span(out).subspan(start)));
}

Frame BuildFrame(std::uint16_t distanceMm, std::uint8_t status)
{
    // Distance goes high byte first: 1234 mm is 04 D2.
    const std::uint8_t payload[] = {static_cast<std::uint8_t>(distanceMm >> 8),
                                    static_cast<std::uint8_t>(distanceMm & 0xFF), status};
    std::vector<std::uint8_t> bytes;
    AppendFrame(bytes, kFrameType, payload);
    Frame frame;
    // Three payload bytes give 4 + 3 + 1 = 8 bytes, exactly the Frame size.
    std::copy(bytes.begin(), bytes.end(), frame.begin());
    return frame;
}

std::vector<CommandParser::Candidate> CommandParser::Feed(std::uint8_t byte)
{
    // Bytes before an A5 are dropped without buffering.
    if (pending_.empty() && byte != kCommandHead)
        return {};
    pending_.push_back(byte);

    std::vector<Candidate> found;
    // A loop, since resynchronising after a bad check can leave another complete candidate
    // buffered.
    while (pending_.size() >= CommandLength(pending_)) {
        const std::size_t length = CommandLength(pending_);
        Candidate candidate;
        candidate.bytes.assign(pending_.begin(), pending_.begin() + length);
        candidate.checkOk =
            CheckByte(std::span(candidate.bytes).first(length - 1)) == candidate.bytes.back();
        if (candidate.checkOk) {
            pending_.erase(pending_.begin(), pending_.begin() + length);
        } else {
            // Trace for a stray A5 before A5 45 EA: A5 A5 45 EA sums to 18F, check 8F, not EA, so
            // it is rejected; the buffer restarts at the second A5, and A5 45 EA then passes in
            // the same call.
            const auto next = std::find(pending_.begin() + 1, pending_.end(), kCommandHead);
            pending_.erase(pending_.begin(), next);
        }
        found.push_back(std::move(candidate));
    }
    return found;
}

void CommandParser::Reset()
{
    pending_.clear();
}

SensorState::SensorState(OutputMode output) : output_(output) {}

CommandKind SensorState::Apply(std::span<const std::uint8_t> command)
{
    switch (command[1]) {
    case 0x45:
        output_ = OutputMode::Continuous;
        return CommandKind::ContinuousOutput;
    case 0x15:
        output_ = OutputMode::Query;
        return CommandKind::QueryOutput;
    case 0x25:
        return CommandKind::Save;
    case 0x51:
    case 0x52:
    case 0x53:
        // Range modes 1 to 3.
        rangeMode_ = command[1] - 0x50;
        return CommandKind::RangeMode;
    case 0x61:
    case 0x62:
    case 0x63:
    case 0x64:
        // 61 to 63 give time codes 1 to 3; 64 gives 4 % 4 = 0, the 55 ms code, so timeCode_ always
        // stays within 0 to 3.
        timeCode_ = (command[1] - 0x60) % 4;
        return CommandKind::MeasurementTime;
    case 0xAE:
    case 0xAF:
        return CommandKind::BaudRate;
    case kCommandHead:
        // Threshold byte 19 (25) arms 500 mm; F0 and above disarm it.
        if (command[2] >= kThresholdOff)
            alarmThresholdMm_.reset();
        else
            alarmThresholdMm_ = command[2] * kThresholdStepMm;
        return CommandKind::AlarmThreshold;
    default:
        return CommandKind::Unknown;
    }
}

std::uint8_t SensorState::Status(std::uint16_t distanceMm) const
{
    // Set only while armed and the distance is strictly below the threshold.
    const int state = alarmThresholdMm_ && distanceMm < *alarmThresholdMm_ ? 1 : 0;
    // Range mode 2, time code 1 and alarm set give 2 | 4 | 16 = 16 hex.
    return static_cast<std::uint8_t>(rangeMode_ | timeCode_ << 2 | state << 4);
}

std::chrono::milliseconds SensorState::MeasurementTime() const
{
    static constexpr std::array<int, 4> kTimes{55, 110, 200, 300};
    return std::chrono::milliseconds(kTimes[timeCode_]);
}

std::string Describe(std::span<const std::uint8_t> command)
{
    switch (command[1]) {
    case 0x45: return "continuous output";
    case 0x15: return "query output: one frame";
    case 0x25: return "save settings";
    case 0x51: return "range mode short";
    case 0x52: return "range mode middle";
    case 0x53: return "range mode long";
    case 0x61: return "measurement time 110 ms";
    case 0x62: return "measurement time 200 ms";
    case 0x63: return "measurement time 300 ms";
    case 0x64: return "measurement time 55 ms";
    case 0xAE: return "speed 9600 (a pseudo-terminal keeps its speed)";
    case 0xAF: return "speed 115200 (a pseudo-terminal keeps its speed)";
    case kCommandHead:
        if (command[2] >= kThresholdOff)
            return "alarm threshold off (PWM output)";
        return "alarm threshold " + std::to_string(command[2] * kThresholdStepMm) + " mm";
    default: return "unknown command, ignored";
    }
}

std::string HexText(std::span<const std::uint8_t> bytes)
{
    std::string text;
    for (const std::uint8_t byte : bytes) {
        char digits[4];
        // Two hex digits plus the terminator fit in four chars.
        std::snprintf(digits, sizeof digits, "%02X", byte);
        if (!text.empty())
            text += ' ';
        text += digits;
    }
    return text;
}

} // namespace sensorsim
