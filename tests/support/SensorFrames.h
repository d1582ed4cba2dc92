#pragma once

#include <cstdint>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// 0x5A 0x5A, type, N, the payload and its check byte: the low byte of the
// sum of everything before it.
inline Bytes Frame(std::uint8_t type, const Bytes& payload)
{
    Bytes frame{0x5A, 0x5A, type, static_cast<std::uint8_t>(payload.size())};
    for (const std::uint8_t b : payload) frame.push_back(b);
    unsigned sum = 0;
    for (const std::uint8_t b : frame) sum += b;
    frame.push_back(static_cast<std::uint8_t>(sum));
    return frame;
}

// A distance reading: the distance in millimetres, high byte first, and the
// status byte.
inline Bytes DistanceFrame(std::uint16_t distance, std::uint8_t status)
{
    return Frame(0x15, {static_cast<std::uint8_t>(distance >> 8), static_cast<std::uint8_t>(distance), status});
}

// Distance 1234 mm, mode 1, time code 1, state 0.
inline const Bytes ExampleFrame{0x5A, 0x5A, 0x15, 0x03, 0x04, 0xD2, 0x05, 0xA7};
