// What the shown window costs while a sensor streams into it, hex log and
// chart on: a simulated sensor on a pseudo-terminal feeds the port that the
// window opened, and each run prints
// - the CPU share of the process (the sensor's own thread left out),
// - the growth of the resident memory per received byte,
// - MB/s received and
// - the longest time the UI thread went without handling its events (a 1 ms
//   timer's longest gap; the runs that measure CPU leave that timer off, it
//   would cost more than the window at the sensor's rate).
// Runs: the sensor's rate (18 frames/s) and a full 115200 line (1,440
// frames/s), one frame per write; one frame per read as fast as the window
// decodes; large reads flat out; and a stream without a frame at line rate.
//
// Offscreen by default; QT_QPA_PLATFORM=xcb with DISPLAY set shows the window
// on an X server, where painting costs what it costs an operator.
//
// Last, the floor under the 18 frames/s run on this machine: a bare Qt window
// of the main window's size, without this program, that shows a reading 18
// times a second: the distance's label and a count set, and a picture of the
// chart's size drawn again.
//
// --log off leaves the hex log off, to tell its cost from the rest; --runs
// picks runs by name (18, 1440, single, large, noise, floor; all by default).
//
//   bench_display [--paced-seconds S] [--single-bytes N] [--bytes N] [--noise-seconds S]
//                 [--log on|off] [--runs 18,1440,...]
#include "bench/LinkBenchApplication.h"
#include "bench/PtyPort.h"
#include "bench/UiProbe.h"
#include "monitor/Captions.h"
#include "monitor/ParseReceivedData.h"
#include "monitor/TForm1.h"
#include "serial/Watcher.h"
#include "tests/support/SensorFrames.h"
#include "tools/pty/PseudoTerminal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QWindow>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    double pacedSeconds = 20;
    std::size_t singleBytes = 2'000'000;
    std::size_t bytes = 12'000'000;
    double noiseSeconds = 60;
    bool logOn = true;
    std::string runs = "18,1440,single,large,noise,floor";

    bool Runs(const std::string& name) const { return ("," + runs + ",").find("," + name + ",") != std::string::npos; }
};

Options ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--paced-seconds") options.pacedSeconds = std::atof(value);
        else if (name == "--single-bytes") options.singleBytes = std::strtoull(value, nullptr, 10);
        else if (name == "--bytes") options.bytes = std::strtoull(value, nullptr, 10);
        else if (name == "--noise-seconds") options.noiseSeconds = std::atof(value);
        else if (name == "--log") options.logOn = std::strcmp(value, "off") != 0;
        else if (name == "--runs") options.runs = value;
        else {
            std::fprintf(stderr, "unknown option %s\n", name.c_str());
            std::exit(2);
        }
    }
    return options;
}

double CpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
         + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// VmRSS in bytes.
double ResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) * 1024.0;
    return 0;
}

Bytes Reading(std::size_t i)
{
    return DistanceFrame(static_cast<std::uint16_t>(1000 + (i * 7) % 3000), 0x05);
}

// No 0x5A, so no frame and no line break.
Bytes Noise(std::size_t i)
{
    Bytes bytes(8);
    for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<std::uint8_t>((i * 8 + k) * 13 % 0x50);
    return bytes;
}

// The sensor's side of a run: writes to the terminal on its own thread and
// tells how many bytes it wrote and what CPU time its thread took.
using Sensor = std::function<std::size_t(PseudoTerminal&)>;

struct Figures {
    std::size_t bytes = 0;
    double seconds = 0;
    double cpuShare = 0;
    double residentPerByte = 0;
    double longestUiGapMs = -1;
};

Figures Run(const Sensor& sensor, bool probeUi, bool logOn)
{
    malloc_trim(0);
    RxTotal = 0;
    Figures figures;
    {
        TForm1 form;
        form.show();
        while (!form.windowHandle() || !form.windowHandle()->isExposed()) QCoreApplication::processEvents();
        if (logOn) form.Button5->setText(HexLogOnCaption);

        PseudoTerminal pty;
        OpenPortOnPty(form, pty, "bench_display");
        form.BitBtn2->setText(WaveformOnCaption);
        for (int pass = 0; pass < 20; ++pass) QCoreApplication::processEvents();

        std::unique_ptr<UiProbe> probe;
        if (probeUi) probe = std::make_unique<UiProbe>();
        const double residentBefore = ResidentBytes();
        const double cpuBefore = CpuSeconds(RUSAGE_SELF);
        const auto start = Clock::now();

        std::atomic<std::size_t> written = 0;
        std::atomic<bool> finished = false;
        double sensorCpu = 0;
        std::thread writer([&] {
            written = sensor(pty);
            sensorCpu = CpuSeconds(RUSAGE_THREAD);
            finished = true;
        });
        QEventLoop loop;
        QTimer done;
        // Often enough for the flat-out figures, seldom enough to cost nothing at
        // the sensor's rate.
        done.setInterval(probeUi ? 5 : 100);
        QObject::connect(&done, &QTimer::timeout, [&] {
            if (finished && RxTotal >= static_cast<std::int32_t>(written)) loop.quit();
        });
        done.start();
        loop.exec();
        writer.join();

        figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        figures.cpuShare = (CpuSeconds(RUSAGE_SELF) - cpuBefore - sensorCpu) / figures.seconds;
        figures.bytes = written;
        figures.residentPerByte = (ResidentBytes() - residentBefore) / static_cast<double>(written);
        if (probe) figures.longestUiGapMs = probe->longestMs();
        form.BitBtn1->click();
    }
    return figures;
}

// One frame per write, `rate` writes a second, for `seconds`.
Sensor Paced(double rate, double seconds, Bytes (*chunk)(std::size_t))
{
    return [=](PseudoTerminal& pty) {
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
        const auto count = static_cast<std::size_t>(rate * seconds);
        const auto start = Clock::now();
        std::size_t bytes = 0;
        for (std::size_t i = 0; i < count; ++i) {
            std::this_thread::sleep_until(start + period * static_cast<Clock::rep>(i));
            const Bytes b = chunk(i);
            pty.write(b);
            bytes += b.size();
        }
        return bytes;
    };
}

// One frame per read, as fast as the window takes them. The port hands a
// fast stream over in batches, so the frames go to the reader's decoder
// straight, each on its own as a read of one frame would bring it, a few
// per pass of the window's event loop.
Sensor OneFramePerRead(std::size_t total)
{
    return [=](PseudoTerminal&) {
        std::size_t bytes = 0;
        for (std::size_t i = 0; bytes < total;) {
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    for (int k = 0; k < 16 && bytes < total; ++k, ++i) {
                        const Bytes frame = Reading(i);
                        ParseReceivedData(frame.data(), static_cast<std::int32_t>(frame.size()));
                        bytes += frame.size();
                    }
                },
                Qt::BlockingQueuedConnection);
        }
        return bytes;
    };
}

// Back-to-back frames as fast as the terminal takes them.
Sensor FlatOut(std::size_t total)
{
    return [=](PseudoTerminal& pty) {
        Bytes stream;
        stream.reserve(total + 8);
        for (std::size_t i = 0; stream.size() < total; ++i) {
            const Bytes frame = Reading(i);
            stream.insert(stream.end(), frame.begin(), frame.end());
        }
        pty.write(stream);
        return stream.size();
    };
}

// A widget that draws a picture made once, as the chart copies its gradient.
class Picture : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (picture_.size() != size()) {
            picture_ = QImage(size(), QImage::Format_RGB32);
            picture_.fill(Qt::lightGray);
        }
        QPainter(this).drawImage(0, 0, picture_);
    }

private:
    QImage picture_;
};

// The CPU share of the bare window.
double Floor(double seconds)
{
    QWidget window;
    QLabel distance(&window);
    QLabel count(&window);
    Picture chart(&window);
    {
        const TForm1 form;
        window.resize(form.size());
        distance.setGeometry(QRect(form.Label4->mapTo(&form, QPoint()), form.Label4->size()));
        distance.setFont(form.Label4->font());
        count.setGeometry(QRect(form.Label10->mapTo(&form, QPoint()), form.Label10->size()));
        count.setFont(form.Label10->font());
        chart.setGeometry(QRect(form.Chart1->mapTo(&form, QPoint()), form.Chart1->size()));
    }
    window.show();
    while (!window.windowHandle() || !window.windowHandle()->isExposed()) QCoreApplication::processEvents();

    int readings = 0;
    QTimer reading;
    reading.setTimerType(Qt::PreciseTimer);
    reading.setInterval(1000 / 18);
    QObject::connect(&reading, &QTimer::timeout, [&] {
        ++readings;
        distance.setText(QString::number(1000 + (readings * 7) % 3000));
        count.setText(QString::number(readings * 8));
        chart.update();
    });
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    const double cpuBefore = CpuSeconds(RUSAGE_SELF);
    const auto start = Clock::now();
    reading.start();
    loop.exec();
    return (CpuSeconds(RUSAGE_SELF) - cpuBefore) / std::chrono::duration<double>(Clock::now() - start).count();
}

void Print(const char* name, const Figures& f)
{
    std::printf("%-34s %9.0f bytes in %6.1f s  %7.3f MB/s  CPU %6.1f %%", name, static_cast<double>(f.bytes),
                f.seconds, static_cast<double>(f.bytes) / 1e6 / f.seconds, f.cpuShare * 100);
    // Below a megabyte the growth is lost in the heap's own steps.
    if (f.bytes >= 1'000'000) std::printf("  RSS %6.1f B per received byte", f.residentPerByte);
    if (f.longestUiGapMs >= 0) std::printf("  UI longest without events %6.1f ms", f.longestUiGapMs);
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    const LinkBenchApplication app(argc, argv);
    const Options o = ParseOptions(argc, argv);
    std::printf("platform %s, hex log %s, chart on\n", qPrintable(QGuiApplication::platformName()),
                o.logOn ? "on" : "off");

    if (o.Runs("18")) Print("18 frames/s, a frame per write", Run(Paced(18, o.pacedSeconds, Reading), false, o.logOn));
    if (o.Runs("1440"))
        Print("1440 frames/s, a frame per write", Run(Paced(1440, o.pacedSeconds, Reading), false, o.logOn));
    if (o.Runs("single")) Print("one frame per read, decoder fed", Run(OneFramePerRead(o.singleBytes), true, o.logOn));
    if (o.Runs("large")) Print("large reads, flat out", Run(FlatOut(o.bytes), true, o.logOn));
    if (o.Runs("noise")) Print("no frame, 11520 B/s", Run(Paced(1440, o.noiseSeconds, Noise), true, o.logOn));
    if (o.Runs("floor"))
        std::printf("floor: a bare window, 18 readings/s           %.0f s                       CPU %6.1f %%\n",
                    o.pacedSeconds, Floor(o.pacedSeconds) * 100);
    ShutDownSerialLink();
    return 0;
}
