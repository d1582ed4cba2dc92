// Decoder figures: the framing core alone over a long stream of random bytes
// and valid frames (MB/s and frames/s), and the whole ParseReceivedData call
// on the offscreen window with the hex log and the waveform on (MB/s), for a
// sensor's stream, for random bytes and frames of random content (every
// reading changes, the line jumps across the chart), and for a stream with no
// valid frame, whose log grows one endless line.
#include "bench/NoFrameStream.h"
#include "core/ChartScaling.h"
#include "core/FrameDecoder.h"
#include "monitor/Captions.h"
#include "monitor/ParseReceivedData.h"
#include "monitor/TForm1.h"
#include "tools/sensor-sim/Sensor.h"

#include <benchmark/benchmark.h>


#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Frames of random content (N = 3, now and then up to 255) with runs of
// random bytes between them.
Bytes RandomStream(std::size_t size)
{
    std::mt19937 random(1);
    Bytes stream;
    stream.reserve(size + 300);
    while (stream.size() < size) {
        for (int junk = random() % 8; junk > 0; --junk)
            stream.push_back(static_cast<std::uint8_t>(random()));
        Bytes payload(random() % 16 == 0 ? random() % 256 : 3);
        for (auto& b : payload)
            b = static_cast<std::uint8_t>(random());
        sensorsim::AppendFrame(stream, sensorsim::kFrameType, payload);
    }
    stream.resize(size);
    return stream;
}

// What a sensor sends: back-to-back distance frames of one mode and time,
// the distance drifting slowly, a few stray bytes now and then.
Bytes SensorStream(std::size_t size)
{
    std::mt19937 random(3);
    Bytes stream;
    stream.reserve(size + 16);
    for (int i = 0; stream.size() < size; ++i) {
        if (random() % 100 == 0)
            stream.push_back(static_cast<std::uint8_t>(random()));
        const int distance = 1500 + static_cast<int>(500 * std::sin(i / 80.0)) + static_cast<int>(random() % 5);
        const sensorsim::Frame frame = sensorsim::BuildFrame(static_cast<std::uint16_t>(distance), 0x05);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    stream.resize(size);
    return stream;
}

void BM_FramingCore(benchmark::State& state)
{
    const Bytes stream = RandomStream(64 << 20);
    FrameDecoder decoder;
    std::int64_t frames = 0;
    for (auto _ : state) {
        for (std::uint8_t b : stream)
            frames += decoder.Step(b);
        benchmark::DoNotOptimize(decoder.FrameBuf.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stream.size()));
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FramingCore)->Unit(benchmark::kMillisecond);

enum Stream { Sensor, Random, NoFrame };

// range(0): batch size; range(1): the Stream; range(2): 1 to let the event
// loop run (and repaint) after every batch; range(3): bytes decoded before the
// timing starts, so the log already holds three times as many characters.
void BM_ParseReceivedData(benchmark::State& state)
{
    const std::size_t batch = static_cast<std::size_t>(state.range(0));
    const auto kind = static_cast<Stream>(state.range(1));
    const bool repaint = state.range(2) == 1;
    const std::size_t before = static_cast<std::size_t>(state.range(3));
    const Bytes stream = kind == Sensor ? SensorStream(8 << 20)
                         : kind == Random ? RandomStream(8 << 20)
                                          : NoFrameStream(8 << 20);

    auto form = std::make_unique<TForm1>();
    form->show();
    QCoreApplication::processEvents();
    form->Button5->setText(HexLogOnCaption);
    form->BitBtn2->setText(WaveformOnCaption);
    ClearChartScaling();

    std::size_t at = 0;
    for (std::size_t fed = 0; fed < before; fed += 10241) {
        if (at + 10241 > stream.size())
            at = 0;
        ParseReceivedData(stream.data() + at, 10241);
        at += 10241;
    }
    QCoreApplication::processEvents();
    std::int64_t bytes = 0;
    for (auto _ : state) {
        if (at + batch > stream.size())
            at = 0;
        ParseReceivedData(stream.data() + at, static_cast<std::int32_t>(batch));
        at += batch;
        bytes += static_cast<std::int64_t>(batch);
        if (repaint)
            QCoreApplication::processEvents();
    }
    state.SetBytesProcessed(bytes);
    state.counters["log_chars"] = static_cast<double>(form->Memo1->Text().size());
    state.counters["points"] = static_cast<double>(form->Series1->Count());
    static const char* const Names[] = {"sensor", "random frames", "no valid frame"};
    state.SetLabel(std::string(Names[kind]) + (repaint ? ", repaint per batch" : "")
                   + (before > 0 ? ", log filled first" : ""));
    form.reset();
}
BENCHMARK(BM_ParseReceivedData)
    ->ArgsProduct({{16, 256, 4096, 10241}, {Sensor, Random, NoFrame}, {0}, {0}})
    ->ArgsProduct({{256, 4096}, {Sensor, NoFrame}, {1}, {0}})
    ->ArgsProduct({{16, 4096}, {Sensor, NoFrame}, {0}, {4 << 20}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
