#pragma once

// The readings the simulated sensor sends: a slow wave with a little noise,
// the same for the same seed, with a chosen share of frames spoiled by a wrong
// check byte.

#include "tools/sensor-sim/Sensor.h"

#include <cstdint>
#include <random>

namespace sensorsim {

class FrameSource {
public:
    FrameSource(std::uint64_t seed, double badCheckPercent);

    Frame Next(const SensorState& sensor);

private:
    std::uint16_t Distance();

    std::mt19937_64 random_;
    double badCheckPercent_;
    std::uint64_t index_ = 0;
};

} // namespace sensorsim
