#include "monitor/Captions.h"
#include "monitor/TForm1.h"
#include "platform/comm/SystemApi.h"
#include "platform/services/Dialogs.h"
#include "platform/services/StrToInt.h"
#include "serial/SerialLink.h"
#include "serial/Watcher.h"

#include <QScopeGuard>
#include <QTimer>

using namespace platform;

std::atomic<PortHandle> ComHandle{nullptr};
std::atomic<EventHandle> ReadDoneEvent{nullptr};
OVERLAPPED ReadOverlapped;
std::uint64_t OpenCount = 0;

namespace {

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

void CloseLinkHandles()
{
    if (const EventHandle event = ReadDoneEvent.exchange(nullptr)) Sys().CloseHandle(event);
    if (const PortHandle port = ComHandle.exchange(nullptr)) Sys().CloseHandle(port);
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
    if (!StartWatcher()) MessageBoxA(&form, QStringLiteral("No CreateThread!"), QString());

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
    StopWatcher();

    // PURGE_RXABORT ends nothing here: the comm layer's reads never pend.
    if (purge && ComHandle)
        Sys().PurgeComm(ComHandle, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
    CloseLinkHandles();
    --TearDownsRunning;
}
