#include "serial/HexCommandWriter.h"

#include "core/HexCommandText.h"
#include "monitor/TForm1.h"
#include "platform/comm/SystemApi.h"
#include "platform/services/Dialogs.h"
#include "serial/SerialLink.h"

#include <QDeadlineTimer>

#include <algorithm>

std::int32_t TxTotal = 0;

namespace {

// The most bytes one write hands to the port; longer commands go in pieces.
constexpr qsizetype CommandAreaSize = 5121;

// Used for the write's time-out when the port does not report its speed.
constexpr std::uint32_t AssumedBaudRate = 9600;

// How long a write of count bytes may take before it counts as failed: four
// times its time on the line at 10 bits a byte, plus a second of slack, so a
// write that flow control holds back does not freeze the window for good.
std::uint32_t WriteTimeoutMs(std::uint32_t count)
{
    platform::DCB dcb;
    const std::uint64_t baud =
        platform::Sys().GetCommState(ComHandle, dcb) && dcb.BaudRate > 0 ? dcb.BaudRate : AssumedBaudRate;
    return static_cast<std::uint32_t>(std::uint64_t{count} * 10 * 1000 * 4 / baud + 1000);
}

// Waits for a started write; a write still pending at its deadline is
// cancelled and counts as failed.
bool AwaitWrite(platform::OVERLAPPED& overlapped, std::uint32_t count)
{
    auto& sys = platform::Sys();
    const QDeadlineTimer deadline(WriteTimeoutMs(count));
    std::uint32_t written = 0;
    while (!sys.GetOverlappedResult(ComHandle, &overlapped, &written,
                                    static_cast<std::uint32_t>(deadline.remainingTime()))) {
        const std::uint32_t error = sys.GetLastError();
        if (error == platform::ERROR_IO_PENDING && !deadline.hasExpired()) continue;
        if (error == platform::ERROR_IO_PENDING || error == platform::WAIT_TIMEOUT) {
            // The record and its event must outlive the write: let the cancel settle.
            sys.CancelIo(ComHandle);
            sys.GetOverlappedResult(ComHandle, &overlapped, &written, platform::INFINITE);
        }
        return false;
    }
    return true;
}

// Starts one overlapped write of the piece and waits until it has completed.
bool Write(platform::OVERLAPPED& overlapped, QByteArrayView piece)
{
    auto& sys = platform::Sys();
    const auto count = static_cast<std::uint32_t>(piece.size());
    std::uint32_t written = 0;
    if (sys.WriteFile(ComHandle, piece.data(), count, &written, &overlapped)) return true;
    return sys.GetLastError() == platform::ERROR_IO_PENDING && AwaitWrite(overlapped, count);
}

// Clears the port's error and tells the operator; then closes the write's
// event and tears the port down, but only the port that failed: never one
// opened while the message was shown.
void FailWrite(platform::EventHandle writeEvent)
{
    auto& sys = platform::Sys();
    if (ComHandle) {
        std::uint32_t errors = 0;
        platform::COMSTAT status;
        sys.ClearCommError(ComHandle, &errors, &status);
    }
    const PortCheck failedPort;
    platform::ShowMessage(QStringLiteral("发送数据出错"));
    if (writeEvent) sys.CloseHandle(writeEvent);
    if (failedPort.SamePort()) TearDownPort(false);
}

// One write with its own record and event; false when it failed.
bool WritePiece(QByteArrayView piece)
{
    auto& sys = platform::Sys();
    platform::OVERLAPPED overlapped;
    // Never signalled: the comm layer's result wait needs no event.
    if (ComHandle) overlapped.hEvent = sys.CreateEventA(true, false);
    if (!overlapped.hEvent || !Write(overlapped, piece)) {
        FailWrite(overlapped.hEvent);
        return false;
    }
    sys.CloseHandle(overlapped.hEvent);
    return true;
}

} // namespace

bool SendHexCommand(const QString& text)
{
    const QByteArray bytes = HexCommandBytes(text);
    // Wraps like the 32-bit counter it is.
    TxTotal = static_cast<std::int32_t>(static_cast<std::uint32_t>(TxTotal) + static_cast<std::uint32_t>(bytes.size()));
    Form1->Label9->setText(QString::number(TxTotal));

    for (qsizetype offset = 0; offset < bytes.size(); offset += CommandAreaSize) {
        if (!WritePiece(QByteArrayView(bytes).sliced(offset, std::min(CommandAreaSize, bytes.size() - offset))))
            return false;
    }
    return true;
}
