#include "tools/sensor-sim/FrameSource.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sensorsim {

namespace {

// Spoiled frames are chosen in steps of a ten-thousandth of a percent.
constexpr std::uint64_t kChanceSteps = 1'000'000;

} // namespace

FrameSource::FrameSource(std::uint64_t seed, double badCheckPercent)
    : random_(seed), badCheckPercent_(badCheckPercent)
{
}

Frame FrameSource::Next(const SensorState& sensor)
{
    const std::uint16_t distance = Distance();
    Frame frame = BuildFrame(distance, sensor.Status(distance));
    // Both draws happen for every frame, so the share of spoiled frames does
    // not change the distances.
    const bool spoil =
        static_cast<double>(random_() % kChanceSteps) < badCheckPercent_ * (kChanceSteps / 100);
    if (spoil)
        ++frame.back();
    return frame;
}

std::uint16_t FrameSource::Distance()
{
    const double k = static_cast<double>(index_++);
    const double wave = 1500.0 + 900.0 * std::sin(2.0 * std::numbers::pi * k / 600.0) +
                        150.0 * std::sin(2.0 * std::numbers::pi * k / 97.0);
    const double noise = static_cast<double>(random_() % 13) - 6.0;
    return static_cast<std::uint16_t>(std::clamp(std::lround(wave + noise), 0L, 65535L));
}

} // namespace sensorsim
