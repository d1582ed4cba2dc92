#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

// Random bytes without 0x5A: no frame ever starts, the hex log is one line.
inline std::vector<std::uint8_t> NoFrameStream(std::size_t size)
{
    std::mt19937 random(2);
    std::vector<std::uint8_t> stream(size);
    for (auto& b : stream) {
        b = static_cast<std::uint8_t>(random());
        if (b == 0x5A)
            b = 0x00;
    }
    return stream;
}
