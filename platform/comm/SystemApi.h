#pragma once

// The system calls that the serial link makes, in the shape the link's steps
// are written in: a false (or null) result reports failure and GetLastError()
// tells the code. Production uses the POSIX implementation; tests install a
// wrapper that fails chosen calls.

#include <cstdint>
#include <functional>

class QObject;

namespace platform {

constexpr std::uint32_t ERROR_SUCCESS = 0;
constexpr std::uint32_t ERROR_FILE_NOT_FOUND = 2;
constexpr std::uint32_t ERROR_ACCESS_DENIED = 5;
constexpr std::uint32_t ERROR_INVALID_HANDLE = 6;
constexpr std::uint32_t ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr std::uint32_t ERROR_GEN_FAILURE = 31;
constexpr std::uint32_t ERROR_INVALID_PARAMETER = 87;
constexpr std::uint32_t ERROR_OPERATION_ABORTED = 995;
constexpr std::uint32_t ERROR_IO_PENDING = 997;
constexpr std::uint32_t ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr std::uint32_t WAIT_OBJECT_0 = 0;
constexpr std::uint32_t WAIT_TIMEOUT = 258;
constexpr std::uint32_t WAIT_FAILED = 0xFFFFFFFFu;
constexpr std::uint32_t INFINITE = 0xFFFFFFFFu;
constexpr std::uint32_t MAXDWORD = 0xFFFFFFFFu;

constexpr std::uint32_t EV_RXCHAR = 0x0001;
constexpr std::uint32_t PURGE_TXABORT = 0x0001;
constexpr std::uint32_t PURGE_RXABORT = 0x0002;
constexpr std::uint32_t PURGE_TXCLEAR = 0x0004;
constexpr std::uint32_t PURGE_RXCLEAR = 0x0008;
constexpr std::uint32_t SETDTR = 5;
constexpr std::uint8_t NOPARITY = 0;
constexpr std::uint8_t ONESTOPBIT = 0;

constexpr int WM_COMMNOTIFY = 0x44;

struct PortObject;
struct EventObject;
struct ThreadObject;
using PortHandle = PortObject*;     // nullptr: no handle
using EventHandle = EventObject*;   // nullptr: no handle
using ThreadHandle = ThreadObject*; // nullptr: no handle

struct COMMTIMEOUTS {
    std::uint32_t ReadIntervalTimeout = 0;
    std::uint32_t ReadTotalTimeoutMultiplier = 0;
    std::uint32_t ReadTotalTimeoutConstant = 0;
    std::uint32_t WriteTotalTimeoutMultiplier = 0;
    std::uint32_t WriteTotalTimeoutConstant = 0;
};

// Line settings. SetCommState always makes the line raw and binary: no echo,
// no line editing, no character translation and no XON/XOFF (a terminal
// default on Linux that would swallow the bytes 0x11 and 0x13 of a binary
// stream). Hardware flow control is carried as read and written back. The
// one frame format is 8 data bits, no parity, one stop bit: GetCommState
// leaves those three members as they were and SetCommState refuses others.
struct DCB {
    std::uint32_t DCBlength = 0;
    std::uint32_t BaudRate = 0; // any rate from 1 to INT32_MAX
    std::uint8_t ByteSize = 0;  // 8
    std::uint8_t Parity = 0;    // NOPARITY
    std::uint8_t StopBits = 0;  // ONESTOPBIT
    bool fOutxCtsFlow = false;  // RTS/CTS hardware flow control
};

struct COMSTAT {
    std::uint32_t cbInQue = 0;
};

struct OVERLAPPED {
    std::uintptr_t Internal = 0;
    std::uintptr_t InternalHigh = 0;
    std::uint32_t Offset = 0;
    std::uint32_t OffsetHigh = 0;
    EventHandle hEvent = nullptr;
};

class SystemApi {
public:
    virtual ~SystemApi() = default;

    // Serial port, opened for exclusive overlapped use. path is "\\.\" + the
    // port name: a name starting with "/" is a device path as it stands,
    // "COM1" to "COM256" (any case) are /dev/ttyS0 to /dev/ttyS255, any other
    // name is looked for in /dev. Only an existing serial line opens (see
    // IsSerialLine; anything else fails with ERROR_FILE_NOT_FOUND without
    // being opened); one that another process holds fails with
    // ERROR_ACCESS_DENIED.
    virtual PortHandle CreateFileA(const char* path) = 0;
    // Only the time-outs that make a read return at once are taken:
    // ReadIntervalTimeout MAXDWORD and every total 0.
    virtual bool SetCommTimeouts(PortHandle port, const COMMTIMEOUTS& timeouts) = 0;
    // The sizes are a request that a Linux terminal cannot honour: its queues
    // have their driver's sizes.
    virtual bool SetupComm(PortHandle port, std::uint32_t inQueue, std::uint32_t outQueue) = 0;
    virtual bool GetCommState(PortHandle port, DCB& dcb) = 0;
    // Fails, leaving the line as it was, when the driver puts a speed of its
    // own in place of BaudRate, or its divisor makes one (see tty::SpeedTaken).
    virtual bool SetCommState(PortHandle port, const DCB& dcb) = 0;
    // mask: 0 or EV_RXCHAR. Changing it ends a pending comm-event wait, which
    // then reports no event.
    virtual bool SetCommMask(PortHandle port, std::uint32_t mask) = 0;
    // Reports EV_RXCHAR for characters received since the previous wait
    // ended, the first wait for bytes queued when the port was opened too:
    // bytes that a wait has reported, read or not, do not end a later one.
    // Succeeds at once with 0 while the port's mask is empty; otherwise fails
    // with ERROR_IO_PENDING and GetOverlappedResult on the same record awaits
    // the event and fills mask then. A hang-up or line error fails the wait,
    // and every later one, those a pause apart (see FailedWaitGap). One wait
    // per port at a time.
    virtual bool WaitCommEvent(PortHandle port, std::uint32_t& mask, OVERLAPPED* overlapped) = 0;
    // status->cbInQue: bytes in the input queue. *errors is always 0.
    virtual bool ClearCommError(PortHandle port, std::uint32_t* errors, COMSTAT* status) = 0;
    // Returns at once with what is queued, up to count (possibly nothing); it
    // never pends.
    virtual bool ReadFile(PortHandle port, void* buffer, std::uint32_t count, std::uint32_t* read,
                          OVERLAPPED* overlapped) = 0;
    // Writes what the port takes at once. When that is every byte it succeeds
    // with *written = count. Otherwise it fails with ERROR_IO_PENDING, keeps a
    // copy of the rest, and GetOverlappedResult on the same record writes it
    // out. One write per port at a time.
    virtual bool WriteFile(PortHandle port, const void* buffer, std::uint32_t count, std::uint32_t* written,
                           OVERLAPPED* overlapped) = 0;
    // Completes the operation pending on overlapped (a write or a comm-event
    // wait), blocking the calling thread for at most timeoutMs (INFINITE: no
    // bound). A bound that runs out fails with WAIT_TIMEOUT and leaves the
    // operation pending: call again, or end it with CancelIo or PurgeComm.
    // An operation that has completed reports its result again. For a write
    // *transferred is the number of bytes written. The record's hEvent is
    // neither needed nor signalled. An operation ended by CancelIo or
    // PurgeComm fails with ERROR_OPERATION_ABORTED; a hang-up fails with
    // ERROR_GEN_FAILURE.
    virtual bool GetOverlappedResult(PortHandle port, OVERLAPPED* overlapped, std::uint32_t* transferred,
                                     std::uint32_t timeoutMs) = 0;
    // Ends the pending write and the pending comm-event wait of the port.
    virtual bool CancelIo(PortHandle port) = 0;
    // PURGE_TXABORT ends a pending write, PURGE_RXCLEAR and PURGE_TXCLEAR
    // discard the queues (reads never pend, so PURGE_RXABORT has nothing to
    // end).
    virtual bool PurgeComm(PortHandle port, std::uint32_t flags) = 0;
    // function: SETDTR. Fails on a port without modem lines (a pseudo-terminal).
    virtual bool EscapeCommFunction(PortHandle port, std::uint32_t function) = 0;
    virtual bool CloseHandle(PortHandle port) = 0;

    // Events.
    virtual EventHandle CreateEventA(bool manualReset, bool initialState) = 0;
    virtual bool SetEvent(EventHandle event) = 0;
    virtual bool ResetEvent(EventHandle event) = 0;
    virtual std::uint32_t WaitForSingleObject(EventHandle event, std::uint32_t timeoutMs) = 0;
    virtual bool CloseHandle(EventHandle event) = 0;

    // Threads: body runs at once on a new thread. The wait returns
    // WAIT_OBJECT_0 once the body has returned. Closing the handle of a thread
    // that still runs lets it run on unwatched.
    virtual ThreadHandle CreateThread(std::function<void()> body) = 0;
    virtual std::uint32_t WaitForSingleObject(ThreadHandle thread, std::uint32_t timeoutMs) = 0;
    virtual bool CloseHandle(ThreadHandle thread) = 0;

    // Queues WM_COMMNOTIFY for target's thread; false when nothing was queued.
    virtual bool PostMessageA(QObject* target, int message, std::uintptr_t wParam, std::intptr_t lParam) = 0;

    // The code of the calling thread's last failure.
    virtual std::uint32_t GetLastError() = 0;
    virtual void SetLastError(std::uint32_t error) = 0;
};

// The implementation in use; tests swap it with SetSystemApi (nullptr
// restores the POSIX one).
SystemApi& Sys();
void SetSystemApi(SystemApi* api);

} // namespace platform
