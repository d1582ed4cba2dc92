#include "monitor/Captions.h"
#include "monitor/TForm1.h"
#include "platform/Dialogs.h"
#include "platform/DoneFlag.h"
#include "platform/StrToInt.h"
#include "platform/SystemApi.h"
#include "serial/SerialLink.h"

#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

using namespace platform;

std::atomic<PortHandle> ComHandle{nullptr};
std::atomic<EventHandle> ReadDoneEvent{nullptr};
std::atomic<bool> WatchActive{false};
OVERLAPPED ReadOverlapped;
std::uint64_t OpenCount = 0;

namespace {

// The watcher of the open port and the flag it raises on leaving its loop;
// none when its start failed or once a teardown has seen it out.
ThreadHandle WatcherThread = nullptr;
std::shared_ptr<DoneFlag> WatcherLeftLoop;
// Watchers seen out of their loop whose threads may still run (one that shows
// its message): each handle is closed once its thread has ended, at the latest
// on the way out.
std::vector<ThreadHandle> EndingWatchers;
// Teardowns under way (one may run inside another's wait).
int TearDownsRunning = 0;
// Set while an open runs: a message it shows, or a teardown's wait inside
// it, handles events, and a click must not start a second open meanwhile.
bool OpenRunning = false;

void SetCaptionColour(QWidget& button, const QColor& colour)
{
    QPalette palette = button.palette();
    palette.setColor(QPalette::ButtonText, colour);
    button.setPalette(palette);
}

// Steps that bring the watcher out of its loop from any wait: the flag first,
// so whichever wait releases it, its next loop check ends it.
void ReleaseWatcher()
{
    WatchActive = false;
    if (ComHandle) Sys().SetCommMask(ComHandle, 0);
    if (ReadDoneEvent) Sys().SetEvent(ReadDoneEvent);
}

void CloseLinkHandles()
{
    if (const EventHandle event = ReadDoneEvent.exchange(nullptr)) Sys().CloseHandle(event);
    if (const PortHandle port = ComHandle.exchange(nullptr)) Sys().CloseHandle(port);
}

// Closes the handles of the watchers that have ended, this one included.
void RetireWatcher(ThreadHandle thread)
{
    EndingWatchers.push_back(thread);
    std::erase_if(EndingWatchers, [](ThreadHandle ending) {
        if (Sys().WaitForSingleObject(ending, 0) != WAIT_OBJECT_0) return false;
        Sys().CloseHandle(ending);
        return true;
    });
}

void OpenPort(TForm1& form)
{
    const std::int32_t speed = StrToInt(form.ComboBox2->currentText().toStdString());

    const EventHandle readDone = Sys().CreateEventA(true, true);
    if (!readDone) {
        Notice(QStringLiteral("CreateEvent Error!"));
        return;
    }
    ReadDoneEvent = readDone;
    ++OpenCount;

    const QByteArray path = (QStringLiteral(R"(\\.\)") + form.ComboBox1->currentText()).toUtf8();
    ComHandle = Sys().CreateFileA(path.constData());
    if (!ComHandle) {
        CloseLinkHandles();
        Notice(QStringLiteral("串口打开失败!"));
        return;
    }

    COMMTIMEOUTS timeouts;
    timeouts.ReadIntervalTimeout = MAXDWORD;
    Sys().SetCommTimeouts(ComHandle, timeouts);
    // Accepted but not honoured: a Linux terminal's queues have its driver's sizes.
    Sys().SetupComm(ComHandle, 4096, 1024);

    DCB dcb;
    Sys().GetCommState(ComHandle, dcb);
    dcb.BaudRate = static_cast<std::uint32_t>(speed);
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    form.PortOpen = Sys().SetCommState(ComHandle, dcb);

    if (!Sys().SetCommMask(ComHandle, EV_RXCHAR)) {
        CloseLinkHandles();
        form.PortOpen = false;
        Notice(QStringLiteral("SetCommMask Error !"));
        return;
    }
    if (!form.PortOpen) {
        CloseLinkHandles();
        return;
    }

    ReadOverlapped = OVERLAPPED{};
    WatchActive = true;
    WatcherLeftLoop = std::make_shared<DoneFlag>();
    WatcherThread = Sys().CreateThread([leftLoop = WatcherLeftLoop] { CommWatchThread(*leftLoop); });
    if (!WatcherThread) {
        WatcherLeftLoop.reset();
        MessageBoxA(&form, QStringLiteral("No CreateThread!"), QString());
    }

    // A failed write during the message above may have torn the port down.
    if (ComHandle) Sys().EscapeCommFunction(ComHandle, SETDTR);

    form.BitBtn1->setText(PortOpenCaption);
    SetCaptionColour(*form.BitBtn1, Qt::red);
}

} // namespace

void Notice(const QString& text)
{
    MessageBoxA(nullptr, text, QStringLiteral("Notice"));
}

void TForm1::BitBtn1Click(QObject*)
{
    if (TearDownsRunning > 0 || OpenRunning) return;
    const QString caption = BitBtn1->text();
    if (caption == PortClosedCaption) {
        OpenRunning = true;
        const auto opened = qScopeGuard([] { OpenRunning = false; });
        OpenPort(*this);
    } else if (caption == PortOpenCaption) {
        Button1->click();
        BitBtn1->setText(PortClosedCaption);
        SetCaptionColour(*BitBtn1, Qt::black);
    }
}

void TForm1::Button1Click(QObject*)
{
    if (!PortOpen) return;
    BitBtn2->setText(WaveformOffCaption);
    Timer1->stop();
    TearDownPort(true);
    BitBtn1->setEnabled(true);
    PortOpen = false;
}

void TearDownPort(bool purge)
{
    ++TearDownsRunning;
    ReleaseWatcher();

    if (const ThreadHandle watcher = WatcherThread) {
        const std::shared_ptr<DoneFlag> leftLoop = WatcherLeftLoop;
        leftLoop->awaitHandlingEvents();
        // A teardown run during the wait may have retired it already.
        if (WatcherThread == watcher) {
            WatcherThread = nullptr;
            WatcherLeftLoop.reset();
            RetireWatcher(watcher);
        }
    }

    // PURGE_RXABORT ends nothing here: the comm layer's reads never pend.
    if (purge && ComHandle)
        Sys().PurgeComm(ComHandle, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
    CloseLinkHandles();
    --TearDownsRunning;
}

void ShutDownSerialLink()
{
    ReleaseWatcher();
    if (WatcherThread) EndingWatchers.push_back(std::exchange(WatcherThread, nullptr));
    WatcherLeftLoop.reset();
    // A watcher that still runs may be waiting for a message that nobody
    // shows any more.
    const bool stillRunning = std::ranges::any_of(
        EndingWatchers, [](ThreadHandle watcher) { return Sys().WaitForSingleObject(watcher, 0) != WAIT_OBJECT_0; });
    if (stillRunning) AbandonPendingBoxes();
    for (const ThreadHandle watcher : EndingWatchers) {
        Sys().WaitForSingleObject(watcher, INFINITE);
        Sys().CloseHandle(watcher);
    }
    EndingWatchers.clear();
}
