#include "core/FrameDecoder.h"

#include <numeric>

FrameReading FrameDecoder::Reading() const
{
    return {static_cast<std::uint16_t>(FrameBuf[4] * 256 + FrameBuf[5]), FrameBuf[6]};
}

bool FrameDecoder::EndFrame(std::uint8_t b)
{
    const unsigned sum = std::accumulate(FrameBuf.begin(), FrameBuf.begin() + FrameLen + 4, 0u);
    const bool valid = (sum & 0xFF) == b;
    FramePos = 0;
    LenKnown = 0;
    InFrame = 0;
    // A valid frame's length is spent; after a failed check it stays until
    // the next length byte replaces it.
    if (valid)
        FrameLen = 0;
    return valid;
}
