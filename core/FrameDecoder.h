#pragma once

#include <array>
#include <cstdint>

// What a valid sensor frame reports: payload bytes 0 and 1 (the distance in
// millimetres, high byte first) and payload byte 2 (the status), read at their
// frame positions whatever the frame's length.
struct FrameReading {
    std::uint16_t Distance;
    std::uint8_t Status;

    int Mode() const { return Status & 3; }
    int TimeCode() const { return (Status >> 2) & 3; }
    int State() const { return Status >> 4; }
};

// Finds the sensor's frames in the received bytes: 0x5A, 0x5A, type, N,
// N payload bytes, and a check byte equal to the low 8 bits of the sum of all
// bytes before it. The state lives between calls, so a frame may be split
// anywhere across batches.
//
// Invariant: InFrame is 1 exactly when FramePos is 2 or more, and FramePos
// never passes the last position of FrameBuf.
class FrameDecoder {
public:
    static constexpr int MaxFrameBytes = 260;

    // Takes the next byte. True when it is the check byte of a valid frame,
    // whose reading Reading() then gives. By then the state is already back to
    // searching, so whatever showing the reading does, even throw, the next
    // byte starts a new search.
    bool Step(std::uint8_t b)
    {
        // Inside a frame first: most bytes are, and the three cases that
        // start or continue a frame exclude each other by FramePos.
        if (InFrame == 1 && FramePos > 1) {
            FrameBuf[FramePos] = b;
            if (FramePos == 3) {
                FrameLen = b;
                LenKnown = 1;
            } else if (FramePos == FrameLen + 4 && LenKnown == 1) {
                return EndFrame(b);
            }
            ++FramePos;
            return false;
        }
        if (b == 0x5A && FramePos == 0) {
            FrameBuf[0] = b;
            FramePos = 1;
            return false;
        }
        if (b == 0x5A && FramePos == 1) {
            FrameBuf[1] = b;
            FramePos = 2;
            InFrame = 1;
            return false;
        }
        FramePos = 0;
        return false;
    }

    // The reading of the frame that Step last found valid. Positions 4 to 6
    // are read whatever N is; below three payload bytes they hold the check
    // byte or what an earlier frame attempt left there.
    FrameReading Reading() const;

    std::int32_t FramePos = 0;
    std::int32_t FrameLen = 0;
    std::uint8_t LenKnown = 0;
    std::uint8_t InFrame = 0;
    // Never cleared: each position keeps the last byte stored there.
    std::array<std::uint8_t, MaxFrameBytes> FrameBuf{};

private:
    // b is the check byte at position FrameLen + 4: back to searching, and
    // true when it matches the sum of the stored bytes.
    bool EndFrame(std::uint8_t b);
};
