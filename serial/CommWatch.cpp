#include "monitor/ParseReceivedData.h"
#include "monitor/TForm1.h"
#include "platform/comm/DoneFlag.h"
#include "platform/comm/SystemApi.h"
#include "serial/SerialLink.h"
#include "serial/Watcher.h"

#include <QScopeGuard>

#include <algorithm>
#include <array>

using namespace platform;

namespace {

// The most bytes one notification reads.
constexpr std::uint32_t BatchSize = 10241;

// One comm-event wait; the events that ended it, 0 for none, also when it
// failed. A removed device fails every wait; the comm layer spaces those
// failures, so retrying at once keeps no core busy.
std::uint32_t AwaitCommEvent(OVERLAPPED& waitRecord)
{
    std::uint32_t mask = 0;
    if (!Sys().WaitCommEvent(ComHandle, mask, &waitRecord) && Sys().GetLastError() == ERROR_IO_PENDING) {
        std::uint32_t unused = 0;
        Sys().GetOverlappedResult(ComHandle, &waitRecord, &unused, INFINITE);
    }
    return mask;
}

// A comm-event wait ends only for characters received since the previous
// one ended, so bytes already announced wake nothing; but those that ended it
// may have come before the read of the notification that was outstanding,
// which took them. Asked once none is outstanding. A port that cannot tell
// gets no notification, as one whose waits fail: a removed device.
bool BytesQueued()
{
    COMSTAT status;
    return Sys().ClearCommError(ComHandle, nullptr, &status) && status.cbInQue > 0;
}

} // namespace

void CommWatchThread(DoneFlag& leftLoop)
{
    OVERLAPPED waitRecord;
    // Never signalled: the comm layer's result wait needs no event.
    waitRecord.hEvent = Sys().CreateEventA(true, false);
    if (!waitRecord.hEvent) {
        leftLoop.raise();
        Notice(QStringLiteral("overlapped.Event Create Error !"));
        return;
    }

    while (WatchActive) {
        if (!(AwaitCommEvent(waitRecord) & EV_RXCHAR)) continue;
        Sys().WaitForSingleObject(ReadDoneEvent, INFINITE);
        if (!BytesQueued()) continue;
        Sys().ResetEvent(ReadDoneEvent);
        if (!Sys().PostMessageA(Form1, WM_COMMNOTIFY, reinterpret_cast<std::uintptr_t>(ComHandle.load()), 0)) {
            leftLoop.raise();
            Notice(QStringLiteral("PostMessage Error !"));
            break;
        }
    }
    leftLoop.raise();
    Sys().CloseHandle(waitRecord.hEvent);
}

void TForm1::WMCommNotify(int, std::uintptr_t, std::intptr_t)
{
    // Set by an open since: this notification's port was closed meanwhile.
    const PortCheck port;
    const auto portStillOpen = [port] { return ComHandle && port.SamePort(); };
    // Last, in every case: let the watcher post the next notification, unless
    // the event now belongs to a port opened since.
    const auto done = qScopeGuard([port] {
        if (ReadDoneEvent && port.SamePort()) Sys().SetEvent(ReadDoneEvent);
    });

    if (!ComHandle || !PortOpen) return;

    std::uint32_t errors = 0;
    COMSTAT status;
    if (!Sys().ClearCommError(ComHandle, &errors, &status)) {
        Notice(QStringLiteral("ClearCommError !"));
        if (portStillOpen()) Sys().PurgeComm(ComHandle, PURGE_RXABORT | PURGE_RXCLEAR);
        return;
    }
    if (status.cbInQue == 0) return;

    const std::uint32_t count = std::min(status.cbInQue, BatchSize);
    std::array<std::uint8_t, BatchSize> batch;
    std::fill_n(batch.begin(), count, 0);
    std::uint32_t got = 0;
    if (!Sys().ReadFile(ComHandle, batch.data(), count, &got, &ReadOverlapped)) {
        const std::uint32_t error = Sys().GetLastError();
        if (error != ERROR_SUCCESS && error != ERROR_IO_PENDING) {
            Notice(QStringLiteral("ReadFile Error!"));
            if (portStillOpen()) TearDownPort(false);
            return;
        }
        // Under way: what that very read reports once complete, even a failure.
        // The comm layer's reads never pend, so it never brings a read here.
        got = 0;
        Sys().GetOverlappedResult(ComHandle, &ReadOverlapped, &got, INFINITE);
    }
    if (got > 0) ParseReceivedData(batch.data(), static_cast<std::int32_t>(got));
}
