// Hex log memory and insertion time on the offscreen window: at least 10^7
// received bytes go through ParseReceivedData with the log on and the chart
// off, as a sensor's frames one per read, as large reads, and as a stream
// with no valid frame. Prints the growth of the process's resident memory per
// received byte and the mean time of a call while the log is small and once
// it is huge. Each stream runs in a process of its own, so that memory freed
// by one cannot hide what the next one takes.
#include "bench/NoFrameStream.h"
#include "monitor/Captions.h"
#include "monitor/ParseReceivedData.h"
#include "monitor/TForm1.h"
#include "tests/support/SensorFrames.h"

#include <QApplication>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr std::size_t ReceivedBytes = 10'000'000;
// The event loop runs (and the log repaints) after this many bytes, as it
// would between reads at the sensor's rate.
constexpr std::size_t BytesPerPass = 4096;
// Calls averaged for the small-log and the huge-log figure, at most.
constexpr std::size_t TimedCalls = 1000;

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// What a sensor sends: distance frames drifting slowly.
Bytes SensorStream(std::size_t size)
{
    Bytes stream;
    stream.reserve(size + 8);
    for (int i = 0; stream.size() < size; ++i) {
        const Bytes frame = DistanceFrame(static_cast<std::uint16_t>(1500 + 500 * std::sin(i / 80.0)), 0x05);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    return stream;
}

struct Case {
    const char* name;
    bool frames;
    std::size_t readSize;
};

void Run(const Case& c, int argc, char** argv)
{
    QApplication::setStyle(QStringLiteral("Windows"));
    QApplication app(argc, argv);
    const Bytes stream = c.frames ? SensorStream(ReceivedBytes) : NoFrameStream(ReceivedBytes);
    auto form = std::make_unique<TForm1>();
    form->show();
    QCoreApplication::processEvents();
    form->Button5->setText(HexLogOnCaption);
    form->BitBtn2->setText(WaveformOffCaption);
    QCoreApplication::processEvents();

    const long before = ResidentKiB();
    const std::size_t calls = stream.size() / c.readSize;
    const std::size_t timedCalls = std::min(TimedCalls, calls / 4);
    std::chrono::duration<double, std::micro> early{}, late{};
    std::size_t sincePass = 0;
    for (std::size_t i = 0; i < calls; ++i) {
        const auto start = std::chrono::steady_clock::now();
        ParseReceivedData(stream.data() + i * c.readSize, static_cast<std::int32_t>(c.readSize));
        const auto took = std::chrono::steady_clock::now() - start;
        if (i < timedCalls)
            early += took;
        else if (i >= calls - timedCalls)
            late += took;
        sincePass += c.readSize;
        if (sincePass >= BytesPerPass) {
            QCoreApplication::processEvents();
            sincePass = 0;
        }
    }
    QCoreApplication::processEvents();
    const double received = static_cast<double>(calls * c.readSize);
    const double perByte = static_cast<double>(ResidentKiB() - before) * 1024.0 / received;
    const double timed = static_cast<double>(timedCalls);
    std::printf("%-30s %6zu B/read %9.0f bytes  %6.1f B RSS/byte  %8.1f us/call small log  %8.1f us/call huge log  "
                "(%lld chars)\n",
                c.name, c.readSize, received, perByte, early.count() / timed, late.count() / timed,
                static_cast<long long>(form->Memo1->Text().size()));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const Case cases[] = {
        {"sensor, one frame per read", true, 8},
        {"sensor, large reads", true, 4096},
        {"sensor, large reads", true, 10240},
        {"no valid frame, small reads", false, 64},
        {"no valid frame, large reads", false, 4096},
    };
    for (const Case& c : cases) {
        const pid_t child = fork();
        if (child == 0) {
            Run(c, argc, argv);
            std::_Exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "%s: the run failed\n", c.name);
            return 1;
        }
    }
    return 0;
}
