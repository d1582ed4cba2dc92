/*
 * Checks the byte-by-byte frame decoder. Step takes one byte and returns true when a frame of 0x5A
 * 0x5A, type, length N, payload and check byte completes with a matching check; Reading then
 * interprets the frame buffer. The tests read the decoder's public state (FramePos, InFrame,
 * LenKnown, FrameLen, FrameBuf) directly, so they pin down the state machine as well as the
 * readings. The cases cover a good frame, a failed check, payloads too short to fill the reading's
 * fixed positions, the longest frame and a long random stream.
 */
#include "core/FrameDecoder.h"
#include "tests/support/SensorFrames.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Feeds the bytes and returns the reading of every valid frame, in order.
std::vector<FrameReading> Feed(FrameDecoder& decoder, const Bytes& bytes)
{
    // The reading is taken right after the Step that returned true, because later bytes refill the
    // same buffer.
    std::vector<FrameReading> readings;
    for (std::uint8_t b : bytes)
        if (decoder.Step(b))
            readings.push_back(decoder.Reading());
    return readings;
}

// FrameLen is left out because a failed frame keeps its length even once searching resumes.
void ExpectSearching(const FrameDecoder& decoder)
{
    EXPECT_EQ(decoder.FramePos, 0);
    EXPECT_EQ(decoder.InFrame, 0);
    EXPECT_EQ(decoder.LenKnown, 0);
}

} // namespace

TEST(FrameDecoder, ValidFrameGivesItsReadingAndIsBackToSearchingBeforeItIsShown)
{
    FrameDecoder decoder;
    for (std::size_t i = 0; i + 1 < ExampleFrame.size(); ++i)
        EXPECT_FALSE(decoder.Step(ExampleFrame[i]));
    // After 7 of the 8 bytes, FramePos is the index the check byte will go to, and FrameLen holds
    // the N byte, 3.
    EXPECT_EQ(decoder.FramePos, 7);
    EXPECT_EQ(decoder.InFrame, 1);
    EXPECT_EQ(decoder.FrameLen, 3);

    ASSERT_TRUE(decoder.Step(ExampleFrame.back()));
    ExpectSearching(decoder);
    // A valid frame clears FrameLen to 0, while a failed one leaves it as it was.
    EXPECT_EQ(decoder.FrameLen, 0);
    const FrameReading r = decoder.Reading();
    EXPECT_EQ(r.Distance, 1234);
    EXPECT_EQ(r.Status, 0x05);
    EXPECT_EQ(r.Mode(), 1);
    EXPECT_EQ(r.TimeCode(), 1);
    EXPECT_EQ(r.State(), 0);
    // The whole frame is still in the buffer after the state resets, which is what Reading reads.
    EXPECT_EQ(Bytes(decoder.FrameBuf.begin(), decoder.FrameBuf.begin() + 8), ExampleFrame);
}

TEST(FrameDecoder, FailedCheckDropsTheFrameKeepsItsLengthAndDoesNotSearchItsBytesAgain)
{
    FrameDecoder decoder;
    // The payload holds a 5A 5A pair and the check byte is wrong: the pair
    // must not start a frame, so the valid frame right after is found whole.
    const Bytes bad{0x5A, 0x5A, 0x15, 0x03, 0x5A, 0x5A, 0x05, 0x00};
    // The bytes before the check sum to 0x185, so the check should be 0x85, not 0x00.
    EXPECT_TRUE(Feed(decoder, bad).empty());
    ExpectSearching(decoder);
    // FrameLen alone therefore does not show whether a frame is in progress.
    EXPECT_EQ(decoder.FrameLen, 3);

    const auto readings = Feed(decoder, ExampleFrame);
    ASSERT_EQ(readings.size(), 1u);
    EXPECT_EQ(readings[0].Distance, 1234);
}

// Reading takes the distance from buffer positions 4 and 5 and the status from position 6,
// whatever N is. For N=0 the frame is 5A 5A 00 00 B4, so the check byte B4 lands at position 4 and
// positions 5 and 6 keep older bytes. For N=2, the check B4+02+12+34 = FC lands at position 6.
TEST(FrameDecoder, ShortPayloadsReadTheCheckByteAndWhatEarlierAttemptsLeft)
{
    struct Case {
        const char* name;
        Bytes before;
        Bytes frame;
        std::uint16_t distance;
        std::uint8_t status;
    };
    const Case cases[] = {
        {"N=0 first attempt", {}, Frame(0x00, {}), 0xB400, 0x00},
        {"N=0 after the example", ExampleFrame, Frame(0x00, {}), 0xB4D2, 0x05},
        {"N=1 after the example", ExampleFrame, Frame(0x00, {0x12}), 0x12C7, 0x05},
        {"N=2 reads the check byte as status", {}, Frame(0x00, {0x12, 0x34}), 0x1234, 0xFC},
        // A failed attempt leaves its bytes too.
        {"N=0 after a failed frame", {0x5A, 0x5A, 0x01, 0x03, 0x11, 0x22, 0x33, 0x00}, Frame(0x00, {}), 0xB422,
         0x33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh decoder, so only that case's "before" bytes can be left behind.
        FrameDecoder decoder;
        Feed(decoder, c.before);
        const auto readings = Feed(decoder, c.frame);
        ASSERT_EQ(readings.size(), 1u);
        EXPECT_EQ(readings[0].Distance, c.distance);
        EXPECT_EQ(readings[0].Status, c.status);
    }
}

TEST(FrameDecoder, LongestFrameEndsAtTheLastBufferPosition)
{
    FrameDecoder decoder;
    // N can be at most 255, so the frame is 4+255+1 = 260 bytes. A payload that is mostly 0x5A
    // also checks that pairs inside it never restart the frame.
    Bytes payload(255, 0x5A);
    payload[0] = 0x12;
    payload[1] = 0x34;
    payload[2] = 0xB6;
    const Bytes frame = Frame(0x5A, payload);
    ASSERT_EQ(frame.size(), 260u);
    for (std::size_t i = 0; i + 1 < frame.size(); ++i)
        ASSERT_FALSE(decoder.Step(frame[i])) << "at " << i;
    // The check byte is written at index 259.
    EXPECT_EQ(decoder.FramePos, 259);
    ASSERT_TRUE(decoder.Step(frame.back()));
    ExpectSearching(decoder);
    EXPECT_EQ(decoder.Reading().Distance, 0x1234);
    EXPECT_EQ(decoder.Reading().Status, 0xB6);
}

TEST(FrameDecoder, StaysWithinItsPositionsOnAnyStreamAndFindsEveryFrameThatStartsWhileSearching)
{
    // Random bytes rich in 0x5A, with valid frames of every length mixed in.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    FrameDecoder decoder;
    int framesSentWhileSearching = 0;
    for (int round = 0; round < 2000; ++round) {
        // Between 0 and 39 noise bytes per round.
        for (int i = byte(random) % 40; i > 0; --i) {
            // Draws below 64 out of 0..255, about a quarter of them, become 0x5A, which gives many
            // false starts; otherwise a second draw supplies the byte.
            const auto b = static_cast<std::uint8_t>(byte(random) < 64 ? 0x5A : byte(random));
            decoder.Step(b);
            ASSERT_GE(decoder.FramePos, 0);
            ASSERT_LT(decoder.FramePos, FrameDecoder::MaxFrameBytes);
            // InFrame is set exactly when the two sync bytes are held, and LenKnown exactly when
            // four bytes are held, that is, once N is known.
            ASSERT_EQ(decoder.InFrame == 1, decoder.FramePos >= 2);
            ASSERT_EQ(decoder.LenKnown == 1, decoder.FramePos >= 4);
        }
        Bytes payload(static_cast<std::size_t>(byte(random)));
        for (auto& b : payload)
            b = static_cast<std::uint8_t>(byte(random));
        const Bytes frame = Frame(static_cast<std::uint8_t>(byte(random)), payload);
        // Only a frame sent while FramePos is 0 must be found; one that arrives mid-frame may be
        // absorbed by the frame already started.
        const bool searching = decoder.FramePos == 0;
        framesSentWhileSearching += searching;
        bool found = false;
        for (std::uint8_t b : frame) {
            found = decoder.Step(b);
            ASSERT_LT(decoder.FramePos, FrameDecoder::MaxFrameBytes);
        }
        if (searching) {
            ASSERT_TRUE(found) << "round " << round;
        }
    }
    // Requires enough such rounds that the found-frame check is not vacuous.
    EXPECT_GT(framesSentWhileSearching, 100);
}
