// Hex log memory and insertion time on the offscreen window: at least 10^7
// received bytes go through ParseReceivedData with the log on and the chart
// off, as a sensor's frames one per read, as large reads, and as a stream
// with no valid frame. Prints the growth of the process's resident memory per
// received byte and the mean time of a call while the log is small and once
// it is huge. Each stream runs in a process of its own, so that memory freed
// by one cannot hide what the next one takes.
//
// Then, on the one line of 3*10^7 characters that the stream with no valid
// frame leaves: the mean time of a typed key and of a batch inserted at the
// caret (with the scroll to the bottom that follows it), near the line's
// start and at its end, each with the paint after it; and across a change of
// the log's width, the longest time the event loop stood still and the time
// until every row is wrapped again.
#include "bench/NoFrameStream.h"
#include "bench/UiProbe.h"
#include "monitor/Captions.h"
#include "monitor/ParseReceivedData.h"
#include "monitor/TForm1.h"
#include "tests/support/SensorFrames.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>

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

// The window with the hex log on and the chart off.
std::unique_ptr<TForm1> ShowLogOnly()
{
    auto form = std::make_unique<TForm1>();
    form->show();
    QCoreApplication::processEvents();
    form->Button5->setText(HexLogOnCaption);
    form->BitBtn2->setText(WaveformOffCaption);
    QCoreApplication::processEvents();
    return form;
}

// Runs events until nothing is left to do, as between two reads.
void Settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// The hex log of a stream with no valid frame, read a pass at a time.
void FeedNoFrameLog()
{
    const Bytes stream = NoFrameStream(ReceivedBytes);
    for (std::size_t i = 0; i + BytesPerPass <= stream.size(); i += BytesPerPass) {
        ParseReceivedData(stream.data() + i, static_cast<std::int32_t>(BytesPerPass));
        QCoreApplication::processEvents();
    }
    Settle();
}

struct EditTimes {
    double edit;      // the edit and the paint after it, in microseconds
    double rewrapped; // then until every row is wrapped, in milliseconds
};

// The mean times of an edit. Rows it moves past the view may be wrapped
// later from the event loop, between the operator's keys.
template <typename Edit>
EditTimes MeanTimes(TMemo* memo, int count, Edit edit)
{
    QElapsedTimer clock;
    qint64 edits = 0;
    qint64 rewraps = 0;
    for (int i = 0; i < count; ++i) {
        clock.start();
        edit();
        QCoreApplication::sendPostedEvents();
        edits += clock.nsecsElapsed();
        clock.start();
        while (memo->isWrapping())
            QCoreApplication::processEvents();
        rewraps += clock.nsecsElapsed();
        Settle();
    }
    return {static_cast<double>(edits) / 1e3 / count, static_cast<double>(rewraps) / 1e6 / count};
}

void RunEndlessLine(int argc, char** argv)
{
    QApplication::setStyle(QStringLiteral("Windows"));
    QApplication app(argc, argv);
    const auto form = ShowLogOnly();
    FeedNoFrameLog();
    TMemo* memo = form->Memo1;
    memo->setFocus();
    Settle();
    const qsizetype size = memo->Text().size();

    QString batch; // the hex text of a read of 64 bytes
    for (int i = 0; i < 64; ++i)
        batch += QString::asprintf("%02X ", (i * 37) & 0xFF);
    constexpr int Edits = 100;
    const struct {
        const char* name;
        qsizetype at;
    } places[] = {{"near the start", 3000}, {"at the end", -1}};
    for (const auto& place : places) {
        const auto caret = [&] { return place.at < 0 ? memo->Text().size() : place.at; };
        memo->setSelection(caret(), caret());
        Settle();
        const EditTimes typed = MeanTimes(memo, Edits, [&] {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("A"));
            QApplication::sendEvent(memo, &key);
        });
        memo->setSelection(caret(), caret());
        Settle();
        const EditTimes inserted = MeanTimes(memo, Edits, [&] {
            memo->ReplaceSel(batch);
            memo->ScrollToBottom();
        });
        std::printf("%lld-character line, edit %-14s %8.1f us/typed key (rows after it final %5.1f ms later)  %8.1f us/batch "
                    "of %lld characters at the caret (%5.1f ms)\n",
                    static_cast<long long>(size), place.name, typed.edit, typed.rewrapped, inserted.edit,
                    static_cast<long long>(batch.size()), inserted.rewrapped);
        std::fflush(stdout);
    }

    // The log narrower by a few characters, from within the event loop, at
    // its bottom as the decoder leaves it; a timer of 1 ms sees every stall.
    memo->ScrollToBottom();
    Settle();
    const int width = memo->width();
    QElapsedTimer clock;
    qint64 resizedAt = -1;
    qint64 wrappedAt = -1;
    QEventLoop loop;
    QTimer done;
    done.setTimerType(Qt::PreciseTimer);
    done.setInterval(1);
    QObject::connect(&done, &QTimer::timeout, [&] {
        if (resizedAt >= 0 && !memo->isWrapping()) {
            wrappedAt = clock.nsecsElapsed();
            loop.quit();
        }
    });
    QTimer::singleShot(10, [&] {
        resizedAt = clock.nsecsElapsed();
        memo->resize(width - 60, memo->height());
    });
    const UiProbe probe;
    clock.start();
    done.start();
    loop.exec();
    std::printf("%lld-character line, width change: %8.1f ms longest event loop stall  %8.1f ms until all rows are "
                "wrapped  (%lld rows)\n",
                static_cast<long long>(memo->Text().size()), probe.longestMs(),
                static_cast<double>(wrappedAt - resizedAt) / 1e6, static_cast<long long>(memo->rowCount()));
    std::fflush(stdout);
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
    const auto form = ShowLogOnly();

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
    const auto inChild = [](const char* name, auto run) {
        const pid_t child = fork();
        if (child == 0) {
            run();
            std::_Exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "%s: the run failed\n", name);
            return false;
        }
        return true;
    };
    for (const Case& c : cases) {
        if (!inChild(c.name, [&] { Run(c, argc, argv); }))
            return 1;
    }
    return inChild("one endless line", [&] { RunEndlessLine(argc, argv); }) ? 0 : 1;
}
