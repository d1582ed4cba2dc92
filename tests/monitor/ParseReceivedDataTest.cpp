/*
 * Feeds byte batches to the window's receive decoder through the DecoderWindow fixture. It checks
 * the panel labels, the hex log in Memo1, the waveform points, the sample and byte counters and
 * the remembered mode and time texts. The table test restarts the decoder for each case and covers
 * frames within and across batches, bad check bytes, 0x5A inside frames, the shortest and longest
 * length bytes, and the log and waveform switches. The other tests cover when the texts are
 * rewritten, where log text goes, and what a throwing chart handler leaves behind.
 */
#include "tests/monitor/DecoderWindow.h"

#include <QScrollBar>

#include <numeric>
#include <stdexcept>

using ParseReceivedDataTest = DecoderWindow;

namespace {

// The six readings of the measurement panel.
struct Shown {
    QString distance; // Label4
    QString mode;     // Label12
    QString modeText; // Label13
    QString timeCode; // Label15
    QString timeText; // Label18
    QString state;    // Label16
};

// AtStart is what a restarted decoder shows, as the empty-batch case confirms; Example is what
// ExampleFrame shows.
const Shown AtStart{"", "1", "一般模式", "0", "55ms", "0"};
const Shown Example{"1234", "1", "短距离模式", "1", "110ms", "0"};

// y as the decoder forms it: the distance divided in single precision.
double Y(int distance)
{
    // Dividing in float and then widening keeps the expected point bit-equal to the decoder's,
    // since 1234 / 10.0f as a double is not exactly 123.4.
    return static_cast<double>(static_cast<float>(distance) / 10.0f);
}

// ExampleFrame with its last byte raised by one: in each frame written out here the check byte is
// the low byte of the sum before it, 5A+5A+15+03+04+D2+05 = 0x1A7, so A7.
const Bytes BadCheck{0x5A, 0x5A, 0x15, 0x03, 0x04, 0xD2, 0x05, 0xA8};
// Across the cases the status byte holds the mode in bits 0-1, the time code in bits 2-3 and the
// state in bits 4-7: 0xB6 = 1011 01 10 gives state 11, time 1 and mode 2, and 0x09C4 is 2500.
const Bytes Status0xB6 = Frame(0x15, {0x09, 0xC4, 0xB6}); // 2500 mm, mode 2, time 1, state 11

Bytes LongestFrame()
{
    // A length byte of 255 with 0x5A filling every payload byte after the first three, so 252
    // payload bytes equal the sync value; 0x1234 is 4660.
    Bytes payload(255, 0x5A);
    payload[0] = 0x12;
    payload[1] = 0x34;
    payload[2] = 0xB6;
    return Frame(0x5A, payload);
}

} // namespace

TEST_F(ParseReceivedDataTest, ByteStreamsBecomeReadingsLogLinesAndPoints)
{
    struct Case {
        const char* name;
        std::vector<Bytes> batches;
        bool log;
        bool waveform;
        Shown shown;
        QString logText; // line breaks as "\n"
        std::vector<std::pair<double, double>> points;
        QString prevModeText;
    };
    // In the N = 0 case the distance high byte comes from the check byte B4, and the low byte and
    // status come from the previous frame's D2 and 05, giving 0xB4D2 = 46290 with mode 1.
    const Case cases[] = {
        {"one frame", {ExampleFrame}, true, true, Example, "5A 5A 15 03 04 D2 05 A7 \n", {{0, Y(1234)}}, "1"},
        {"a frame split across batches",
         {{0x5A, 0x5A, 0x15}, {0x03, 0x04, 0xD2, 0x05, 0xA7}},
         true,
         true,
         Example,
         Hex(ExampleFrame) + "\n",
         {{0, Y(1234)}},
         "1"},
        {"two frames in one batch, the second with status 0xB6",
         {Join({ExampleFrame, Status0xB6})},
         true,
         true,
         {"2500", "2", "中距离模式", "1", "110ms", "11"},
         Hex(ExampleFrame) + "\n" + Hex(Status0xB6) + "\n",
         {{0, Y(1234)}, {1, 250.0}},
         "2"},
        {"a bad check byte stays on the line of the next valid frame",
         {Join({BadCheck, ExampleFrame})},
         true,
         true,
         Example,
         Hex(BadCheck) + Hex(ExampleFrame) + "\n",
         {{0, Y(1234)}},
         "1"},
        {"a bad check byte alone", {BadCheck}, true, true, AtStart, Hex(BadCheck), {}, "0"},
        {"0x5A as payload",
         {Frame(0x15, {0x5A, 0x5A, 0x5A})},
         true,
         true,
         {"23130", "2", "中距离模式", "2", "200ms", "5"},
         Hex(Frame(0x15, {0x5A, 0x5A, 0x5A})) + "\n",
         {{0, 2313.0}},
         "2"},
        {"0x5A as type", {Frame(0x5A, {0x04, 0xD2, 0x05})}, true, true, Example,
         Hex(Frame(0x5A, {0x04, 0xD2, 0x05})) + "\n", {{0, Y(1234)}}, "1"},
        {"a lone 0x5A and the byte after it are dropped",
         {Join({{0x5A, 0x01}, ExampleFrame})},
         true,
         true,
         Example,
         "5A 01 " + Hex(ExampleFrame) + "\n",
         {{0, Y(1234)}},
         "1"},
        {"N = 0 reads the check byte and what the frame before left",
         {ExampleFrame, {0x5A, 0x5A, 0x00, 0x00, 0xB4}},
         true,
         true,
         {"46290", "1", "短距离模式", "1", "110ms", "0"},
         Hex(ExampleFrame) + "\n5A 5A 00 00 B4 \n",
         {{0, Y(1234)}, {1, Y(46290)}},
         "1"},
        {"N = 255", {LongestFrame()}, true, true, {"4660", "2", "中距离模式", "1", "110ms", "11"},
         Hex(LongestFrame()) + "\n", {{0, Y(4660)}}, "2"},
        {"an empty batch", {{}}, true, true, AtStart, "", {}, "0"},
        {"log and waveform off", {ExampleFrame}, false, false, Example, "", {}, "1"},
        {"modes 2, 0, 2 keep the mode text of mode 2",
         {Frame(0x15, {0x03, 0xE8, 0x02}), Frame(0x15, {0x03, 0xE8, 0x00}), Frame(0x15, {0x03, 0xE8, 0x02})},
         false,
         true,
         {"1000", "2", "中距离模式", "0", "55ms", "0"},
         "",
         {{0, 100.0}, {1, 100.0}, {2, 100.0}},
         "2"},
        {"distance FF FF, mode 0", {Frame(0x15, {0xFF, 0xFF, 0x00})}, false, true,
         {"65535", "0", "一般模式", "0", "55ms", "0"}, "", {{0, 6553.5}}, "0"},
        {"distance 00 00", {Frame(0x15, {0x00, 0x00, 0x07})}, false, true,
         {"0", "3", "长距离模式", "1", "110ms", "0"}, "", {{0, 0.0}}, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh decoder, so readings and counters come only from its own
        // batches.
        Restart();
        SetLog(c.log);
        SetWaveform(c.waveform);
        for (const Bytes& batch : c.batches)
            Feed(batch);

        EXPECT_EQ(form->Label4->text(), c.shown.distance);
        EXPECT_EQ(form->Label12->text(), c.shown.mode);
        EXPECT_EQ(form->Label13->text(), c.shown.modeText);
        EXPECT_EQ(form->Label15->text(), c.shown.timeCode);
        EXPECT_EQ(form->Label18->text(), c.shown.timeText);
        EXPECT_EQ(form->Label16->text(), c.shown.state);
        // PrevModeText holds the last mode code as text, and is "0" when no frame was decoded.
        EXPECT_EQ(PrevModeText, c.prevModeText);
        EXPECT_EQ(form->Memo1->Text(), c.logText);
        EXPECT_EQ(Points(), c.points);
        EXPECT_EQ(SampleIndex, static_cast<std::int64_t>(c.points.size()));
        // Counts every byte fed, including those of dropped or invalid frames.
        const std::size_t received = std::accumulate(c.batches.begin(), c.batches.end(), std::size_t{0},
                                                     [](std::size_t n, const Bytes& b) { return n + b.size(); });
        EXPECT_EQ(RxTotal, static_cast<std::int32_t>(received));
        EXPECT_EQ(form->Label10->text(), QString::number(received)) << "written by every call";
    }
}

TEST_F(ParseReceivedDataTest, FirstFrameAlwaysSetsTheTimeTextAndOnlyChangesSetTextsLater)
{
    // Markers show whether a label is written at all, not only whether its text changes.
    form->Label13->setText("marker 13");
    form->Label18->setText("marker 18");
    Feed(Frame(0x15, {0x00, 0x10, 0x00})); // mode 0, time 0: the first frame sets the time text
    EXPECT_EQ(form->Label13->text(), "marker 13");
    EXPECT_EQ(form->Label18->text(), "55ms");

    form->Label18->setText("marker 18");
    Feed(Frame(0x15, {0x00, 0x10, 0x00})); // same mode and time: neither text is touched
    EXPECT_EQ(form->Label13->text(), "marker 13");
    EXPECT_EQ(form->Label18->text(), "marker 18");
    EXPECT_EQ(PrevTimeText, "0");
}

TEST_F(ParseReceivedDataTest, LogInsertsAtTheCaretReplacesTheSelectionAndScrollsToTheEnd)
{
    SetLog(true);
    Feed(ExampleFrame);
    Feed(ExampleFrame);

    // The operator put the caret after the first group.
    form->Memo1->setSelection(3, 3);
    // The caret sits after "5A ", so "01 02 " goes there and the caret moves six places to 9.
    Feed({0x01, 0x02});
    EXPECT_EQ(form->Memo1->Text(), "5A 01 02 5A 15 03 04 D2 05 A7 \n" + Hex(ExampleFrame) + "\n");
    EXPECT_EQ(form->Memo1->position(), 9) << "the caret follows the insertion";
    QScrollBar* bar = form->Memo1->verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum());

    // A selection is replaced, by an empty batch too.
    form->Memo1->setSelection(3, 9);
    // Characters 3 to 9 are exactly the "01 02 " inserted before, so replacing them with empty
    // text restores the two frame lines.
    Feed({});
    EXPECT_EQ(form->Memo1->Text(), Hex(ExampleFrame) + "\n" + Hex(ExampleFrame) + "\n");
}

TEST_F(ParseReceivedDataTest, AReadingThatThrowsLeavesTheFramingSearchingAndTheLogUntouched)
{
    SetLog(true);
    SetWaveform(true);
    // Puts "00 " in the log and one byte in RxTotal before the throwing batch, so both can be
    // compared after it.
    Feed({0x00});
    const auto handler = form->Series1->OnAfterAdd;
    // Keeps the chart's handler to restore later and makes every point add throw, which happens
    // inside the first frame's decode.
    form->Series1->OnAfterAdd = [](TFastLineSeries*, std::int32_t) { throw std::runtime_error("out of memory"); };

    const Bytes twoFrames = Join({Status0xB6, ExampleFrame});
    EXPECT_THROW(Feed(twoFrames), std::runtime_error);
    EXPECT_EQ(RxTotal, 1 + static_cast<std::int32_t>(twoFrames.size())) << "the whole batch is counted first";
    EXPECT_EQ(form->Label4->text(), "2500");
    EXPECT_EQ(form->Label12->text(), "1") << "the rest of the reading is not shown";
    EXPECT_EQ(form->Memo1->Text(), "00 ") << "the batch's text does not reach the log";
    // A SampleIndex of 0 shows the throw came before the index step for that point, though the
    // distance label was already written.
    EXPECT_EQ(SampleIndex, 0);

    form->Series1->OnAfterAdd = handler;
    // With the handler back, a whole frame decodes normally, so the throw left the decoder looking
    // for a new sync.
    Feed(ExampleFrame);
    EXPECT_EQ(form->Label4->text(), "1234") << "the next frame is found from its first byte";
    EXPECT_EQ(form->Memo1->Text(), "00 " + Hex(ExampleFrame) + "\n");
}
