#pragma once

// The simulator's command line.

#include "tools/sensor-sim/Sensor.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sensorsim {

struct Options {
    std::optional<double> rateHz;  // empty: the sensor's measurement time
    bool stress = false;           // as fast as the pseudo-terminal takes
    std::optional<std::uint64_t> count;
    double badCheckPercent = 0;
    std::optional<double> hangupAfterSeconds;
    OutputMode start = OutputMode::Continuous;
    std::string link;
    std::uint64_t seed = 1;
    bool help = false;
};

struct ParsedOptions {
    Options options;
    std::string error;  // empty when the command line is valid
};

// Takes the arguments after the program name; "--name value" and
// "--name=value" both work.
ParsedOptions ParseOptions(std::span<const std::string_view> args);

extern const char* const kUsage;

} // namespace sensorsim
