// End-to-end stream figures: a simulated sensor writes as fast as a
// pseudo-terminal takes it into the port opened by the window (watcher,
// reader, decoder, hex log and chart all on), until every byte has been
// decoded. Prints MB/s and frames/s decoded and the longest time the UI
// thread went without handling its events. Three runs: back-to-back sensor
// frames, noise without a frame (the hex log's last line never ends), and the
// frames again with the hex log and the chart off, for the link's own cost.
// Last, the hand-over alone at a full 115200 line: one frame per write, 1,440
// a second, displays off; it prints the CPU share and the wake-ups per frame
// of the window's thread and of the others (the watcher), the sensor's left
// out. Beside it the floor that any such hand-over pays on this machine: a
// thread that wakes on the pty (edge-triggered) and posts an empty event to
// the window's thread, which reads the bytes; no window, no decoder.
#include "bench/LinkBenchApplication.h"
#include "bench/PtyPort.h"
#include "bench/UiProbe.h"
#include "monitor/Captions.h"
#include "monitor/ParseReceivedData.h"
#include "monitor/TForm1.h"
#include "serial/Watcher.h"
#include "tools/pty/PseudoTerminal.h"
#include "tools/sensor-sim/Sensor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes SensorFrames(std::size_t frames)
{
    Bytes stream;
    stream.reserve(frames * 8);
    for (std::size_t i = 0; i < frames; ++i) {
        const sensorsim::Frame frame = sensorsim::BuildFrame(static_cast<std::uint16_t>(1000 + (i * 7) % 3000), 0x25);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    return stream;
}

// No 0x5A, so no frame and no line break.
Bytes Noise(std::size_t size)
{
    Bytes stream(size);
    for (std::size_t i = 0; i < size; ++i) stream[i] = static_cast<std::uint8_t>((i * 13 + i / 7) % 0x50);
    return stream;
}

// frames: the valid frames in the stream, every one of which is decoded once
// all bytes have been.
void Run(const char* name, const Bytes& stream, std::size_t frames, bool displaysOn)
{
    RxTotal = 0;
    TForm1 form;
    form.show();
    form.Button5->setText(displaysOn ? HexLogOnCaption : HexLogOffCaption);

    PseudoTerminal pty;
    OpenPortOnPty(form, pty, name);
    form.BitBtn2->setText(displaysOn ? WaveformOnCaption : WaveformOffCaption);

    QEventLoop loop;
    QTimer done;
    done.setInterval(5);
    QObject::connect(&done, &QTimer::timeout, [&] {
        if (RxTotal >= static_cast<std::int32_t>(stream.size())) loop.quit();
    });

    QElapsedTimer clock;
    const UiProbe probe;
    clock.start();
    done.start();
    std::thread sensor([&] { pty.write(stream); });
    loop.exec();
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    sensor.join();
    form.BitBtn1->click();

    std::printf("%-6s %6.1f MB in %6.2f s: %6.2f MB/s, %9.0f frames/s decoded, UI thread longest without "
                "handling events %6.1f ms\n",
                name, static_cast<double>(stream.size()) / 1e6, seconds,
                static_cast<double>(stream.size()) / 1e6 / seconds, static_cast<double>(frames) / seconds,
                probe.longestMs());
}

// CPU seconds and voluntary context switches (each one a wake-up after a
// wait) of the calling thread or the whole process.
struct Usage {
    double seconds = 0;
    long wakeUps = 0;

    static Usage Of(int who)
    {
        rusage usage{};
        getrusage(who, &usage);
        const auto toSeconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
        return {toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime), usage.ru_nvcsw};
    }
    Usage operator-(const Usage& other) const { return {seconds - other.seconds, wakeUps - other.wakeUps}; }
};

constexpr double HandOverRate = 1440;

// Writes a frame every 1/1440 s from a thread of its own; returns that
// thread's usage once all are written.
std::thread PacedSensor(PseudoTerminal& pty, std::size_t frames, Usage& usage, std::atomic<bool>& finished)
{
    return std::thread([&pty, frames, &usage, &finished, frame = SensorFrames(1)] {
        const auto start = std::chrono::steady_clock::now();
        const auto period = std::chrono::duration<double>(1.0 / HandOverRate);
        for (std::size_t i = 0; i < frames; ++i) {
            std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::nanoseconds>(period * i));
            pty.write(frame);
        }
        usage = Usage::Of(RUSAGE_THREAD);
        finished = true;
    });
}

void PrintHandOver(const char* name, double elapsed, std::size_t frames, const Usage& window, const Usage& others)
{
    const auto perFrame = [&](long wakeUps) { return static_cast<double>(wakeUps) / static_cast<double>(frames); };
    std::printf("%s, 1440 frames/s, a frame per write, %.0f s: window's thread CPU %5.1f %%, %4.2f wake-ups a frame; "
                "other threads CPU %5.1f %%, %4.2f wake-ups a frame\n",
                name, elapsed, 100 * window.seconds / elapsed, perFrame(window.wakeUps), 100 * others.seconds / elapsed,
                perFrame(others.wakeUps));
}

void HandOverFloor(double seconds)
{
    PseudoTerminal pty;
    const auto frames = static_cast<std::size_t>(HandOverRate * seconds);
    const std::size_t bytes = frames * SensorFrames(1).size();
    std::size_t received = 0;
    QEventLoop loop;
    struct Arrived : QEvent {
        Arrived() : QEvent(QEvent::User) {}
    };
    struct Reader : QObject {
        std::function<void()> read;
        bool event(QEvent*) override
        {
            read();
            return true;
        }
    } reader;
    reader.read = [&] {
        int queued = 0;
        ioctl(pty.slave(), FIONREAD, &queued);
        std::vector<std::uint8_t> batch(static_cast<std::size_t>(queued));
        if (queued > 0 && ::read(pty.slave(), batch.data(), batch.size()) > 0) received += batch.size();
        if (received >= bytes) loop.quit();
    };
    const int watch = epoll_create1(EPOLL_CLOEXEC);
    epoll_event onInput{EPOLLIN | EPOLLET, {}};
    epoll_ctl(watch, EPOLL_CTL_ADD, pty.slave(), &onInput);

    const Usage processBefore = Usage::Of(RUSAGE_SELF);
    const Usage windowBefore = Usage::Of(RUSAGE_THREAD);
    std::atomic<bool> finished = false;
    std::atomic<bool> stop = false;
    Usage sensorUsage;
    const auto start = std::chrono::steady_clock::now();
    std::thread relay([&] {
        epoll_event ready{};
        while (!stop)
            if (epoll_wait(watch, &ready, 1, 100) > 0) QCoreApplication::postEvent(&reader, new Arrived);
    });
    std::thread sensor = PacedSensor(pty, frames, sensorUsage, finished);
    loop.exec();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const Usage window = Usage::Of(RUSAGE_THREAD) - windowBefore;
    sensor.join();
    stop = true;
    relay.join();
    const Usage others = Usage::Of(RUSAGE_SELF) - processBefore - window - sensorUsage;
    ::close(watch);
    PrintHandOver("floor: a relay thread and the window's thread, nothing else", elapsed, frames, window, others);
}

void HandOver(double seconds)
{
    RxTotal = 0;
    TForm1 form;
    form.show();
    form.Button5->setText(HexLogOffCaption);
    PseudoTerminal pty;
    OpenPortOnPty(form, pty, "hand-over");
    form.BitBtn2->setText(WaveformOffCaption);
    const Bytes frame = SensorFrames(1);
    const auto frames = static_cast<std::size_t>(HandOverRate * seconds);

    const Usage processBefore = Usage::Of(RUSAGE_SELF);
    const Usage windowBefore = Usage::Of(RUSAGE_THREAD);
    Usage sensorUsage;
    std::atomic<bool> finished = false;
    const auto start = std::chrono::steady_clock::now();
    std::thread sensor = PacedSensor(pty, frames, sensorUsage, finished);
    QEventLoop loop;
    QTimer done;
    done.setInterval(100);
    QObject::connect(&done, &QTimer::timeout, [&] {
        if (finished && RxTotal >= static_cast<std::int32_t>(frames * frame.size())) loop.quit();
    });
    done.start();
    loop.exec();
    sensor.join();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const Usage window = Usage::Of(RUSAGE_THREAD) - windowBefore;
    const Usage others = Usage::Of(RUSAGE_SELF) - processBefore - window - sensorUsage;
    form.BitBtn1->click();

    PrintHandOver("hand-over, displays off (others: the watcher)", elapsed, frames, window, others);
}

} // namespace

int main(int argc, char** argv)
{
    const LinkBenchApplication app(argc, argv);

    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 8;
    const std::size_t frames = megabytes * 1000 * 1000 / 8;
    Run("frames", SensorFrames(frames), frames, true);
    Run("noise", Noise(megabytes * 1000 * 1000), 0, true);
    Run("bare", SensorFrames(frames), frames, false);
    const double handOverSeconds = argc > 2 ? std::strtod(argv[2], nullptr) : 10;
    HandOver(handOverSeconds);
    HandOverFloor(handOverSeconds);
    ShutDownSerialLink();
    return 0;
}
