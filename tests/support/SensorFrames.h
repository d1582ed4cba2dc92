#pragma once

#include "tools/sensor-sim/Sensor.h"

#include <cstdint>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

inline Bytes Frame(std::uint8_t type, const Bytes& payload)
{
    Bytes frame;
    sensorsim::AppendFrame(frame, type, payload);
    return frame;
}

// A distance reading: the distance in millimetres, high byte first, and the
// status byte.
inline Bytes DistanceFrame(std::uint16_t distance, std::uint8_t status)
{
    const sensorsim::Frame frame = sensorsim::BuildFrame(distance, status);
    return Bytes(frame.begin(), frame.end());
}

// Distance 1234 mm, mode 1, time code 1, state 0.
inline const Bytes ExampleFrame{0x5A, 0x5A, 0x15, 0x03, 0x04, 0xD2, 0x05, 0xA7};
