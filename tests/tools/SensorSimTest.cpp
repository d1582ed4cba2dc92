/*
 * Exercises the sensor simulator end to end. BuildFrame packs a reading into an eight-byte frame,
 * and CommandParser picks commands out of a byte stream, flagging each by its check byte.
 * SensorState applies commands to its output mode, range mode, time code and alarm threshold, and
 * reports them through Status and MeasurementTime. FrameSource turns a seed and a spoil share into
 * a repeatable series of frames. The tests check each piece in isolation, building a fresh parser,
 * sensor or source for every case so that no state carries over.
 */
#include "tools/sensor-sim/FrameSource.h"
#include "tools/sensor-sim/Sensor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

using namespace sensorsim;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Pairs a command's raw bytes with the kind SensorState::Apply must return for it;
// EachPresetChangesItsOwnSetting indexes this list in step with its own table.
struct Preset {
    Bytes bytes;
    CommandKind kind;
};

// The fourteen presets the monitor offers, in its order.
const std::vector<Preset>& Presets()
{
    // Built once on first call and shared by every test; the two threshold entries are four bytes
    // long, the rest three.
    static const std::vector<Preset> presets{
        {{0xA5, 0x45, 0xEA}, CommandKind::ContinuousOutput},
        {{0xA5, 0x15, 0xBA}, CommandKind::QueryOutput},
        {{0xA5, 0x25, 0xCA}, CommandKind::Save},
        {{0xA5, 0x51, 0xF6}, CommandKind::RangeMode},
        {{0xA5, 0x52, 0xF7}, CommandKind::RangeMode},
        {{0xA5, 0x53, 0xF8}, CommandKind::RangeMode},
        {{0xA5, 0x61, 0x06}, CommandKind::MeasurementTime},
        {{0xA5, 0x62, 0x07}, CommandKind::MeasurementTime},
        {{0xA5, 0x63, 0x08}, CommandKind::MeasurementTime},
        {{0xA5, 0x64, 0x09}, CommandKind::MeasurementTime},
        {{0xA5, 0xAE, 0x53}, CommandKind::BaudRate},
        {{0xA5, 0xAF, 0x54}, CommandKind::BaudRate},
        {{0xA5, 0xA5, 0x32, 0x7C}, CommandKind::AlarmThreshold},
        {{0xA5, 0xA5, 0xF0, 0x3A}, CommandKind::AlarmThreshold},
    };
    return presets;
}

// Feeds the bytes one at a time and collects every candidate in the order Feed completes them, as
// a caller reading byte by byte would see them; the parser's state carries over between calls.
std::vector<CommandParser::Candidate> FeedAll(CommandParser& parser, const Bytes& bytes)
{
    std::vector<CommandParser::Candidate> found;
    for (const std::uint8_t byte : bytes)
        for (auto& candidate : parser.Feed(byte))
            found.push_back(std::move(candidate));
    return found;
}

// True when the last of the eight bytes equals CheckByte over the first seven, so spoilt frames
// are told apart without knowing how the check byte is computed.
bool CheckMatches(const Frame& frame)
{
    return CheckByte(std::span(frame).first(7)) == frame[7];
}

} // namespace

// Distance goes big-endian into bytes 4 and 5 and the status into byte 6: 1234 is 0x04D2, giving
// 04 D2, and 256 gives 01 00. The 0x5A5A case puts header-like bytes in the payload, which must
// still be written as they are.
TEST(SensorFrame, BytesAndCheckByteForKnownReadings)
{
    struct Case {
        std::uint16_t distance;
        std::uint8_t status;
        Frame expected;
    };
    const Case cases[] = {
        {1234, 0x05, {0x5A, 0x5A, 0x15, 0x03, 0x04, 0xD2, 0x05, 0xA7}},
        {0, 0x00, {0x5A, 0x5A, 0x15, 0x03, 0x00, 0x00, 0x00, 0xCC}},
        {65535, 0xFF, {0x5A, 0x5A, 0x15, 0x03, 0xFF, 0xFF, 0xFF, 0xC9}},
        {0x5A5A, 0x5A, {0x5A, 0x5A, 0x15, 0x03, 0x5A, 0x5A, 0x5A, 0xDA}},
        {256, 0x1F, {0x5A, 0x5A, 0x15, 0x03, 0x01, 0x00, 0x1F, 0xEC}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_EQ(BuildFrame(c.distance, c.status), c.expected);
    }
}

TEST(SensorCommands, EveryPresetIsFoundWithAMatchingCheckByte)
{
    for (const Preset& preset : Presets()) {
        SCOPED_TRACE(HexText(preset.bytes));
        CommandParser parser;
        // Nothing before the last byte completes it.
        for (std::size_t i = 0; i + 1 < preset.bytes.size(); ++i)
            EXPECT_TRUE(parser.Feed(preset.bytes[i]).empty());
        // ASSERT leaves the whole test on a wrong count, so found[0] is only read when it exists.
        const auto found = parser.Feed(preset.bytes.back());
        ASSERT_EQ(found.size(), 1u);
        EXPECT_TRUE(found[0].checkOk);
        EXPECT_EQ(found[0].bytes, preset.bytes);
    }
}

// A wrong check byte is reported, not dropped, and the search then resumes at the byte after the
// rejected start. For the stray-A5 case, A5 A5 45 EA is first read as a four-byte threshold
// command with a bad check, and the search from its second A5 then yields A5 45 EA with a good
// one. Bytes inside a command that did complete are not retried: in A5 00 A5 45 EA the second A5
// is a check byte, so 45 EA starts nothing.
TEST(SensorCommands, WrongCheckBytesAreFlaggedAndTheSearchResumes)
{
    struct Expected {
        Bytes bytes;
        bool checkOk;
    };
    struct Case {
        const char* what;
        Bytes stream;
        std::vector<Expected> found;
    };
    const Case cases[] = {
        {"bad check", {0xA5, 0x15, 0xBB}, {{{0xA5, 0x15, 0xBB}, false}}},
        {"bad threshold check, its second A5 tried as a start too",
         {0xA5, 0xA5, 0x32, 0x7D},
         {{{0xA5, 0xA5, 0x32, 0x7D}, false}, {{0xA5, 0x32, 0x7D}, false}}},
        {"noise before a command", {0x00, 0x5A, 0x13, 0xA5, 0x45, 0xEA}, {{{0xA5, 0x45, 0xEA}, true}}},
        {"stray A5 before a command",
         {0xA5, 0xA5, 0x45, 0xEA},
         {{{0xA5, 0xA5, 0x45, 0xEA}, false}, {{0xA5, 0x45, 0xEA}, true}}},
        {"bad command, then a good one",
         {0xA5, 0x52, 0xF8, 0xA5, 0x52, 0xF7},
         {{{0xA5, 0x52, 0xF8}, false}, {{0xA5, 0x52, 0xF7}, true}}},
        {"a check byte of A5 ends its command, it starts none",
         {0xA5, 0x00, 0xA5, 0x45, 0xEA},
         {{{0xA5, 0x00, 0xA5}, true}}},
        {"two commands back to back",
         {0xA5, 0x53, 0xF8, 0xA5, 0x64, 0x09},
         {{{0xA5, 0x53, 0xF8}, true}, {{0xA5, 0x64, 0x09}, true}}},
        {"threshold value A5", {0xA5, 0xA5, 0xA5, 0xEF}, {{{0xA5, 0xA5, 0xA5, 0xEF}, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommandParser parser;
        const auto found = FeedAll(parser, c.stream);
        // The counts are compared first so that c.found[i] below stays in range.
        ASSERT_EQ(found.size(), c.found.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].bytes, c.found[i].bytes) << "candidate " << i;
            EXPECT_EQ(found[i].checkOk, c.found[i].checkOk) << "candidate " << i;
        }
    }
}

// Reset drops the pending A5 45, so the lone EA after it completes nothing, and the parser still
// finds a whole command afterwards.
TEST(SensorCommands, ResetForgetsAPartCommand)
{
    CommandParser parser;
    EXPECT_TRUE(FeedAll(parser, {0xA5, 0x45}).empty());
    parser.Reset();
    EXPECT_TRUE(FeedAll(parser, {0xEA}).empty());
    const auto found = FeedAll(parser, {0xA5, 0x45, 0xEA});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].checkOk);
}

// Each preset is applied to a sensor first set to range mode 2 and time code 2. The table shows
// the period for each time code: 0 gives 55 ms, 1 gives 110, 2 gives 200 and 3 gives 300. The save
// and baud-rate presets change none of the settings checked here.
TEST(SensorState, EachPresetChangesItsOwnSetting)
{
    struct Case {
        Bytes command;
        OutputMode output;
        int rangeMode;
        int timeCode;
        std::optional<int> thresholdMm;
        int periodMs;
    };
    // From a sensor streaming in range mode 2 with time code 2 (200 ms).
    const Case cases[] = {
        {{0xA5, 0x45, 0xEA}, OutputMode::Continuous, 2, 2, std::nullopt, 200},
        {{0xA5, 0x15, 0xBA}, OutputMode::Query, 2, 2, std::nullopt, 200},
        {{0xA5, 0x25, 0xCA}, OutputMode::Continuous, 2, 2, std::nullopt, 200},
        {{0xA5, 0x51, 0xF6}, OutputMode::Continuous, 1, 2, std::nullopt, 200},
        {{0xA5, 0x52, 0xF7}, OutputMode::Continuous, 2, 2, std::nullopt, 200},
        {{0xA5, 0x53, 0xF8}, OutputMode::Continuous, 3, 2, std::nullopt, 200},
        {{0xA5, 0x61, 0x06}, OutputMode::Continuous, 2, 1, std::nullopt, 110},
        {{0xA5, 0x62, 0x07}, OutputMode::Continuous, 2, 2, std::nullopt, 200},
        {{0xA5, 0x63, 0x08}, OutputMode::Continuous, 2, 3, std::nullopt, 300},
        {{0xA5, 0x64, 0x09}, OutputMode::Continuous, 2, 0, std::nullopt, 55},
        {{0xA5, 0xAE, 0x53}, OutputMode::Continuous, 2, 2, std::nullopt, 200},
        {{0xA5, 0xAF, 0x54}, OutputMode::Continuous, 2, 2, std::nullopt, 200},
        {{0xA5, 0xA5, 0x32, 0x7C}, OutputMode::Continuous, 2, 2, 1000, 200},
        {{0xA5, 0xA5, 0xF0, 0x3A}, OutputMode::Continuous, 2, 2, std::nullopt, 200},
    };
    // Both tables must have the same length so that cases[i] and Presets()[i] describe the same
    // command; the expected kind is taken from Presets.
    ASSERT_EQ(std::size(cases), Presets().size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(HexText(c.command));
        SensorState sensor(OutputMode::Continuous);
        sensor.Apply(std::vector<std::uint8_t>{0xA5, 0x52, 0xF7});
        sensor.Apply(std::vector<std::uint8_t>{0xA5, 0x62, 0x07});

        EXPECT_EQ(sensor.Apply(c.command), Presets()[i].kind);
        EXPECT_EQ(sensor.output(), c.output);
        EXPECT_EQ(sensor.rangeMode(), c.rangeMode);
        EXPECT_EQ(sensor.timeCode(), c.timeCode);
        EXPECT_EQ(sensor.alarmThresholdMm(), c.thresholdMm);
        EXPECT_EQ(sensor.MeasurementTime().count(), c.periodMs);
        // Mode in bits 0-1, time code in bits 2-3; the distance is above any
        // threshold here, so the state stays 0.
        EXPECT_EQ(sensor.Status(2000), c.rangeMode | c.timeCode << 2);
    }
}

// A new sensor has range mode 0, time code 0 and no threshold, hence status 0 and a 55 ms period
// in either output mode.
TEST(SensorState, StartsInTheChosenOutputWithModeAndTimeZero)
{
    for (const OutputMode output : {OutputMode::Continuous, OutputMode::Query}) {
        const SensorState sensor(output);
        EXPECT_EQ(sensor.output(), output);
        EXPECT_EQ(sensor.Status(1234), 0x00);
        EXPECT_EQ(sensor.MeasurementTime().count(), 55);
    }
}

// Range mode 3 with time code 3 gives 3 | 3 << 2 = 0x0F; switching to mode 1 keeps the time code,
// giving 1 | 12 = 0x0D.
TEST(SensorState, SettingsCombineInTheStatusByte)
{
    SensorState sensor(OutputMode::Continuous);
    sensor.Apply(std::vector<std::uint8_t>{0xA5, 0x53, 0xF8});
    sensor.Apply(std::vector<std::uint8_t>{0xA5, 0x63, 0x08});
    EXPECT_EQ(sensor.Status(3000), 0x0F);
    sensor.Apply(std::vector<std::uint8_t>{0xA5, 0x51, 0xF6});
    EXPECT_EQ(sensor.Status(3000), 0x0D);
}

// The alarm state sits from bit 4 up and is set only strictly below the threshold: with 1000 mm
// armed, 999 gives 1 and 1000 gives 0.
TEST(SensorState, AlarmStateWhileBelowAnArmedThreshold)
{
    SensorState sensor(OutputMode::Continuous);
    EXPECT_EQ(sensor.Status(10) >> 4, 0) << "no threshold at start";

    sensor.Apply(std::vector<std::uint8_t>{0xA5, 0xA5, 0x32, 0x7C});
    EXPECT_EQ(sensor.Status(999) >> 4, 1);
    EXPECT_EQ(sensor.Status(1000) >> 4, 0);
    EXPECT_EQ(sensor.Status(0) & 0x0F, 0) << "the alarm leaves mode and time alone";

    sensor.Apply(std::vector<std::uint8_t>{0xA5, 0xA5, 0xF0, 0x3A});
    EXPECT_EQ(sensor.Status(10) >> 4, 0) << "4.8 m switches detection off";
}

// An unrecognised command is reported as Unknown and leaves the output mode and status as they
// were.
TEST(SensorState, UnknownCommandChangesNothing)
{
    SensorState sensor(OutputMode::Query);
    const Bytes unknown{0xA5, 0x99, 0x3E};
    EXPECT_EQ(sensor.Apply(unknown), CommandKind::Unknown);
    EXPECT_EQ(sensor.output(), OutputMode::Query);
    EXPECT_EQ(sensor.Status(1234), 0x00);
}

// Both sources seeded with 7 must match frame for frame, while seed 8 must differ in at least one
// of the 200 frames.
TEST(SensorFrameSource, SameSeedSameReadingsOtherSeedOthers)
{
    const SensorState sensor(OutputMode::Continuous);
    FrameSource first(7, 0), second(7, 0), other(8, 0);
    bool differs = false;
    for (int i = 0; i < 200; ++i) {
        const Frame frame = first.Next(sensor);
        EXPECT_EQ(frame, second.Next(sensor)) << "frame " << i;
        differs = differs || frame != other.Next(sensor);
    }
    EXPECT_TRUE(differs);
}

// All three sources share seed 3. Because FrameSource draws its spoil number on every frame, their
// first seven bytes stay equal, whatever share of frames each one spoils.
TEST(SensorFrameSource, SpoilsTheChosenShareWithoutChangingTheReadings)
{
    const SensorState sensor(OutputMode::Continuous);
    FrameSource clean(3, 0), spoilt(3, 100), someSpoilt(3, 25);
    int spoiltCount = 0;
    const int frames = 2000;
    for (int i = 0; i < frames; ++i) {
        const Frame good = clean.Next(sensor);
        const Frame bad = spoilt.Next(sensor);
        const Frame some = someSpoilt.Next(sensor);
        ASSERT_TRUE(CheckMatches(good)) << "frame " << i;
        ASSERT_FALSE(CheckMatches(bad)) << "frame " << i;
        // The range begin to end - 1 compares the seven bytes before the check byte.
        EXPECT_TRUE(std::equal(good.begin(), good.end() - 1, bad.begin())) << "frame " << i;
        EXPECT_TRUE(std::equal(good.begin(), good.end() - 1, some.begin())) << "frame " << i;
        spoiltCount += CheckMatches(some) ? 0 : 1;
    }
    // With 2000 frames the spoilt count must lie strictly between 300 and 700 for a 25% share.
    EXPECT_GT(spoiltCount, frames * 15 / 100);
    EXPECT_LT(spoiltCount, frames * 35 / 100);
}

// Over 1200 frames, two periods of FrameSource's 600-frame wave of amplitude 900 give a span near
// 1800. Its per-frame change stays under about 9.4 + 9.7 from the two waves plus 12 from the
// noise, well below 60.
TEST(SensorFrameSource, DistanceMovesSmoothlyOverAWideSpan)
{
    SensorState sensor(OutputMode::Continuous);
    sensor.Apply(std::vector<std::uint8_t>{0xA5, 0x53, 0xF8});
    FrameSource source(1, 0);
    int lowest = 65535, highest = 0, previous = -1;
    for (int i = 0; i < 1200; ++i) {
        const Frame frame = source.Next(sensor);
        // With no threshold armed, Status(0) gives range mode 3 and time code 0, i.e. 3, which
        // must match byte 6 of every frame.
        EXPECT_EQ(frame[6], sensor.Status(0)) << "the status follows the sensor's settings";
        const int distance = frame[4] << 8 | frame[5];
        // A previous value of -1 marks the first frame, which has nothing to compare against.
        if (previous >= 0) {
            EXPECT_LT(std::abs(distance - previous), 60) << "frame " << i;
        }
        previous = distance;
        lowest = std::min(lowest, distance);
        highest = std::max(highest, distance);
    }
    EXPECT_GT(highest - lowest, 1000);
}
