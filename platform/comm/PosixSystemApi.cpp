#include "platform/comm/PosixSystemApi.h"

#include "platform/comm/CommNotifyEvent.h"
#include "platform/comm/PortPath.h"
#include "platform/comm/SerialLine.h"
#include "platform/comm/TtyControl.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

// The record's Internal field while its operation is under way.
constexpr std::uintptr_t STATUS_PENDING = 0x103;

struct EventObject {
    EventObject(bool manualReset, bool signalled) : manualReset(manualReset), signalled(signalled) {}

    std::mutex lock;
    std::condition_variable changed;
    const bool manualReset;
    bool signalled;
};

struct ThreadObject {
    std::shared_ptr<EventObject> ended;
    std::thread thread;
};

struct PortObject {
    int fd = -1;
    int waitWake = -1;  // eventfd: wakes the pending comm-event wait
    int writeWake = -1; // eventfd: wakes the pending write
    // The comm-event waits: fd edge-triggered for input, so that only bytes
    // received since the last look wake a wait; hangUpFd, a duplicate of fd
    // watched level-triggered for nothing but a hang-up or error, which then
    // fails every wait; and waitWake.
    int events = -1;
    int hangUpFd = -1;

    std::mutex lock;
    std::uint32_t mask = 0;
    // Queued bytes that a wait has reported and no read has taken yet. The
    // tty also wakes an edge-triggered look for other reasons, while old
    // bytes wait: only a queue longer than this means new characters.
    std::uint32_t announced = 0;
    // When received characters were last reported, and when those found
    // since are due to be (see ReceivedReportGap).
    std::chrono::steady_clock::time_point lastReport;
    std::optional<std::chrono::steady_clock::time_point> reportDue;
    // When a wait last failed for a hang-up (see FailedWaitGap).
    std::chrono::steady_clock::time_point lastFailedWait;

    // The pending comm-event wait: ended is set by SetCommMask (no error) or
    // by CancelIo (ERROR_OPERATION_ABORTED).
    OVERLAPPED* waitRecord = nullptr;
    std::uint32_t* waitMask = nullptr;
    std::optional<std::uint32_t> waitEnded;

    // The pending write: the bytes still to go.
    OVERLAPPED* writeRecord = nullptr;
    std::vector<std::uint8_t> writeRest;
    std::uint32_t writeDone = 0;
    bool writeAborted = false;
};

namespace {

thread_local std::uint32_t lastError = ERROR_SUCCESS;

bool fail(std::uint32_t error)
{
    lastError = error;
    return false;
}

std::uint32_t fromErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case ENXIO:
    case ENODEV:
        return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EBUSY:
    case EWOULDBLOCK:
        return ERROR_ACCESS_DENIED;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case ENOMEM:
    case EMFILE:
    case ENFILE:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_GEN_FAILURE;
    }
}

bool failErrno()
{
    return fail(fromErrno(errno));
}

std::nullptr_t failNull(std::uint32_t error)
{
    fail(error);
    return nullptr;
}

void wake(int eventFd)
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(eventFd, &one, sizeof one);
}

void drain(int eventFd)
{
    std::uint64_t count = 0;
    [[maybe_unused]] const auto read = ::read(eventFd, &count, sizeof count);
}

void complete(OVERLAPPED* record, std::uint32_t error, std::uint32_t transferred)
{
    if (!record) return;
    record->Internal = error;
    record->InternalHigh = transferred;
}

using Clock = std::chrono::steady_clock;

// Milliseconds from now to when, rounded up: a look that times out then is
// not early.
int msUntil(Clock::time_point when)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now());
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, INT_MAX));
}

// Milliseconds left for poll, -1 without a bound.
class Deadline {
public:
    explicit Deadline(std::uint32_t timeoutMs)
    {
        if (timeoutMs != INFINITE) end_ = Clock::now() + std::chrono::milliseconds(timeoutMs);
    }
    int remainingMs() const { return end_ ? msUntil(*end_) : -1; }
    // The look before the deadline or when, whichever comes first.
    int remainingMs(Clock::time_point when) const
    {
        const int until = msUntil(when);
        return end_ ? std::min(until, remainingMs()) : until;
    }

private:
    std::optional<Clock::time_point> end_;
};

void closePortFds(PortObject& port)
{
    for (int fd : {port.events, port.hangUpFd, port.fd, port.waitWake, port.writeWake})
        if (fd >= 0) ::close(fd);
}

bool watch(int events, int fd, std::uint32_t kinds)
{
    epoll_event event{};
    event.events = kinds;
    event.data.fd = fd;
    return ::epoll_ctl(events, EPOLL_CTL_ADD, fd, &event) == 0;
}

// What a look at the port's events found.
struct Seen {
    bool received = false;
    bool hungUp = false;
    bool woken = false;
    bool timedOut = false;
};

// Looks at the port's events for up to timeoutMs (0: only what has happened,
// -1: without a bound); false with errno set when the look failed.
bool look(const PortObject& port, int timeoutMs, Seen& seen)
{
    epoll_event ready[3];
    int count;
    do count = ::epoll_wait(port.events, ready, 3, timeoutMs);
    while (count < 0 && errno == EINTR);
    if (count < 0) return false;
    seen.timedOut = count == 0;
    for (const epoll_event& event : std::span(ready, static_cast<std::size_t>(count))) {
        if (event.data.fd == port.waitWake) seen.woken = true;
        else if (event.data.fd == port.hangUpFd) seen.hungUp = true;
        else if (event.events & EPOLLIN) seen.received = true;
    }
    return true;
}

// Like look, while a report is held back: further input need not wake it,
// only a hang-up, a wake or the time.
bool holdBack(const PortObject& port, int timeoutMs, Seen& seen)
{
    pollfd fds[] = {{port.hangUpFd, 0, 0}, {port.waitWake, POLLIN, 0}};
    int count;
    do count = ::poll(fds, 2, timeoutMs);
    while (count < 0 && errno == EINTR);
    if (count < 0) return false;
    seen.timedOut = count == 0;
    seen.hungUp = fds[0].revents != 0;
    seen.woken = fds[1].revents != 0;
    return true;
}

// The pause between failed waits of a hung-up port: waits up to timeoutMs
// for the wake alone, as the hang-up stays ready; false with errno set when
// the wait failed.
bool pause(const PortObject& port, int timeoutMs, Seen& seen)
{
    pollfd wake{port.waitWake, POLLIN, 0};
    int count;
    do count = ::poll(&wake, 1, timeoutMs);
    while (count < 0 && errno == EINTR);
    if (count < 0) return false;
    seen.hungUp = true;
    seen.woken = count > 0;
    seen.timedOut = count == 0;
    return true;
}

std::uint32_t waitOn(EventObject& event, std::uint32_t timeoutMs)
{
    std::unique_lock lock(event.lock);
    const auto isSet = [&] { return event.signalled; };
    if (timeoutMs == INFINITE)
        event.changed.wait(lock, isSet);
    else if (!event.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), isSet))
        return WAIT_TIMEOUT;
    if (!event.manualReset) event.signalled = false;
    return WAIT_OBJECT_0;
}

void signal(EventObject& event)
{
    std::lock_guard lock(event.lock);
    event.signalled = true;
    event.changed.notify_all();
}

class PosixSystemApi final : public SystemApi {
public:
    PortHandle CreateFileA(const char* path) override
    {
        if (!path) return failNull(ERROR_INVALID_PARAMETER);
        // Opening has effects of its own on some devices (ptmx makes a new
        // terminal, a watchdog starts): anything but a serial line is
        // refused untouched, like a missing port. The path is looked up
        // once, without opening the device; what is judged, and then opened,
        // is that very file, wherever the path points by then.
        const int found = ::open(DevicePath(path).c_str(), O_PATH | O_CLOEXEC);
        if (found < 0) return failNull(fromErrno(errno));
        struct stat judged {};
        const bool serial = ::fstat(found, &judged) == 0 && IsSerialLine(judged);
        const int fd = serial ? ::open(("/proc/self/fd/" + std::to_string(found)).c_str(),
                                       O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)
                              : -1;
        const int openError = errno;
        ::close(found);
        if (!serial) return failNull(ERROR_FILE_NOT_FOUND);
        if (fd < 0) return failNull(fromErrno(openError));

        auto port = std::make_unique<PortObject>();
        port->fd = fd;
        const auto refuse = [&](std::uint32_t error) {
            closePortFds(*port);
            return failNull(error);
        };
        // Opened through the judged descriptor: the judged file, checked once more.
        struct stat opened {};
        if (::fstat(port->fd, &opened) != 0 || opened.st_rdev != judged.st_rdev || opened.st_ino != judged.st_ino ||
            opened.st_dev != judged.st_dev)
            return refuse(ERROR_FILE_NOT_FOUND);
        // flock keeps out every process that locks too, root included.
        if (::flock(port->fd, LOCK_EX | LOCK_NB) != 0) return refuse(fromErrno(errno));
        port->waitWake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        port->writeWake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (port->waitWake < 0 || port->writeWake < 0) return refuse(fromErrno(errno));
        port->events = ::epoll_create1(EPOLL_CLOEXEC);
        port->hangUpFd = ::fcntl(port->fd, F_DUPFD_CLOEXEC, 0);
        if (port->events < 0 || port->hangUpFd < 0 || !watch(port->events, port->fd, EPOLLIN | EPOLLET) ||
            !watch(port->events, port->hangUpFd, 0) || !watch(port->events, port->waitWake, EPOLLIN))
            return refuse(fromErrno(errno));
        // TIOCEXCL keeps out other users' plain opens. Last: the flag stays
        // with the terminal, not the descriptor, so no failure may follow it.
        if (!tty::SetExclusive(port->fd, true)) return refuse(fromErrno(errno));
        return port.release();
    }

    bool SetCommTimeouts(PortHandle port, const COMMTIMEOUTS& timeouts) override
    {
        if (!port) return fail(ERROR_INVALID_HANDLE);
        const bool readAtOnce = timeouts.ReadIntervalTimeout == MAXDWORD && timeouts.ReadTotalTimeoutMultiplier == 0 &&
                                timeouts.ReadTotalTimeoutConstant == 0;
        const bool writeUnbounded = timeouts.WriteTotalTimeoutMultiplier == 0 && timeouts.WriteTotalTimeoutConstant == 0;
        return readAtOnce && writeUnbounded ? true : fail(ERROR_INVALID_PARAMETER);
    }

    bool SetupComm(PortHandle port, std::uint32_t, std::uint32_t) override
    {
        return port ? true : fail(ERROR_INVALID_HANDLE);
    }

    bool GetCommState(PortHandle port, DCB& dcb) override
    {
        if (!port) return fail(ERROR_INVALID_HANDLE);
        return tty::ReadLine(port->fd, dcb) || failErrno();
    }

    bool SetCommState(PortHandle port, const DCB& dcb) override
    {
        if (!port) return fail(ERROR_INVALID_HANDLE);
        return tty::WriteLine(port->fd, dcb) || failErrno();
    }

    bool SetCommMask(PortHandle port, std::uint32_t mask) override
    {
        if (!port) return fail(ERROR_INVALID_HANDLE);
        if (mask & ~EV_RXCHAR) return fail(ERROR_INVALID_PARAMETER);
        std::lock_guard lock(port->lock);
        port->mask = mask;
        if (port->waitRecord && !port->waitEnded) {
            port->waitEnded = ERROR_SUCCESS;
            wake(port->waitWake);
        }
        return true;
    }

    bool WaitCommEvent(PortHandle port, std::uint32_t& mask, OVERLAPPED* overlapped) override
    {
        if (!port) return fail(ERROR_INVALID_HANDLE);
        if (!overlapped) return fail(ERROR_INVALID_PARAMETER);
        std::lock_guard lock(port->lock);
        if (port->waitRecord) return fail(ERROR_INVALID_PARAMETER);
        mask = 0;
        if (port->mask == 0) {
            complete(overlapped, ERROR_SUCCESS, 0);
            return true;
        }
        // Whether characters came meanwhile is seen by the result wait.
        port->waitRecord = overlapped;
        port->waitMask = &mask;
        port->waitEnded.reset();
        overlapped->Internal = STATUS_PENDING;
        return fail(ERROR_IO_PENDING);
    }

    bool ClearCommError(PortHandle port, std::uint32_t* errors, COMSTAT* status) override
    {
        if (!port) return fail(ERROR_INVALID_HANDLE);
        COMSTAT queues;
        if (!tty::QueuedInput(port->fd, queues.cbInQue)) return failErrno();
        if (errors) *errors = 0;
        if (status) *status = queues;
        return true;
    }

    bool ReadFile(PortHandle port, void* buffer, std::uint32_t count, std::uint32_t* read,
                  OVERLAPPED* overlapped) override
    {
        if (!port) return fail(ERROR_INVALID_HANDLE);
        std::lock_guard lock(port->lock);
        ssize_t got;
        do got = ::read(port->fd, buffer, count);
        while (got < 0 && errno == EINTR);
        if (got > 0) port->announced -= std::min(port->announced, static_cast<std::uint32_t>(got));
        if (got < 0 && errno != EAGAIN) {
            complete(overlapped, fromErrno(errno), 0);
            return failErrno();
        }
        const auto taken = static_cast<std::uint32_t>(std::max<ssize_t>(got, 0));
        if (read) *read = taken;
        complete(overlapped, ERROR_SUCCESS, taken);
        return true;
    }

    bool WriteFile(PortHandle port, const void* buffer, std::uint32_t count, std::uint32_t* written,
                   OVERLAPPED* overlapped) override
    {
        if (!port) return fail(ERROR_INVALID_HANDLE);
        if (!overlapped) return fail(ERROR_INVALID_PARAMETER);
        std::lock_guard lock(port->lock);
        if (port->writeRecord) return fail(ERROR_INVALID_PARAMETER);
        const auto* bytes = static_cast<const std::uint8_t*>(buffer);
        std::uint32_t done = 0;
        if (!writeSome(*port, bytes, count, done)) {
            complete(overlapped, fromErrno(errno), done);
            return failErrno();
        }
        if (written) *written = done == count ? count : 0;
        if (done == count) {
            complete(overlapped, ERROR_SUCCESS, count);
            return true;
        }
        port->writeRecord = overlapped;
        port->writeRest.assign(bytes + done, bytes + count);
        port->writeDone = done;
        port->writeAborted = false;
        overlapped->Internal = STATUS_PENDING;
        return fail(ERROR_IO_PENDING);
    }

    bool GetOverlappedResult(PortHandle port, OVERLAPPED* overlapped, std::uint32_t* transferred,
                             std::uint32_t timeoutMs) override
    {
        if (!port) return fail(ERROR_INVALID_HANDLE);
        if (!overlapped) return fail(ERROR_INVALID_PARAMETER);
        const Deadline deadline(timeoutMs);
        bool isWait, isWrite;
        {
            std::lock_guard lock(port->lock);
            isWait = overlapped == port->waitRecord;
            isWrite = overlapped == port->writeRecord;
        }
        if (isWait) return awaitCommEvent(*port, overlapped, deadline);
        if (isWrite) return awaitWrite(*port, overlapped, transferred, deadline);
        if (overlapped->Internal == STATUS_PENDING) return fail(ERROR_INVALID_PARAMETER);
        if (transferred) *transferred = static_cast<std::uint32_t>(overlapped->InternalHigh);
        return overlapped->Internal == ERROR_SUCCESS ? true : fail(static_cast<std::uint32_t>(overlapped->Internal));
    }

    bool CancelIo(PortHandle port) override
    {
        if (!port) return fail(ERROR_INVALID_HANDLE);
        std::lock_guard lock(port->lock);
        abortWrite(*port);
        if (port->waitRecord && !port->waitEnded) {
            port->waitEnded = ERROR_OPERATION_ABORTED;
            wake(port->waitWake);
        }
        return true;
    }

    bool PurgeComm(PortHandle port, std::uint32_t flags) override
    {
        if (!port) return fail(ERROR_INVALID_HANDLE);
        std::lock_guard lock(port->lock);
        if (flags & PURGE_TXABORT) abortWrite(*port);
        if (flags & PURGE_RXCLEAR) {
            port->announced = 0;
            port->reportDue.reset();
        }
        return tty::Flush(port->fd, flags & PURGE_RXCLEAR, flags & PURGE_TXCLEAR) || failErrno();
    }

    bool EscapeCommFunction(PortHandle port, std::uint32_t function) override
    {
        if (!port) return fail(ERROR_INVALID_HANDLE);
        if (function != SETDTR) return fail(ERROR_INVALID_PARAMETER);
        return tty::RaiseDtr(port->fd) || failErrno();
    }

    bool CloseHandle(PortHandle port) override
    {
        if (!port) return fail(ERROR_INVALID_HANDLE);
        // The flag outlives this handle on a terminal that stays (a
        // pseudo-terminal whose other side is open): take it back.
        tty::SetExclusive(port->fd, false);
        closePortFds(*port);
        delete port;
        return true;
    }

    EventHandle CreateEventA(bool manualReset, bool initialState) override
    {
        return new EventObject(manualReset, initialState);
    }

    bool SetEvent(EventHandle event) override
    {
        if (!event) return fail(ERROR_INVALID_HANDLE);
        signal(*event);
        return true;
    }

    bool ResetEvent(EventHandle event) override
    {
        if (!event) return fail(ERROR_INVALID_HANDLE);
        std::lock_guard lock(event->lock);
        event->signalled = false;
        return true;
    }

    std::uint32_t WaitForSingleObject(EventHandle event, std::uint32_t timeoutMs) override
    {
        if (!event) {
            fail(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        return waitOn(*event, timeoutMs);
    }

    bool CloseHandle(EventHandle event) override
    {
        if (!event) return fail(ERROR_INVALID_HANDLE);
        delete event;
        return true;
    }

    ThreadHandle CreateThread(std::function<void()> body) override
    {
        auto thread = std::make_unique<ThreadObject>();
        thread->ended = std::make_shared<EventObject>(true, false);
        try {
            thread->thread = std::thread([body = std::move(body), ended = thread->ended] {
                body();
                signal(*ended);
            });
        } catch (const std::system_error&) {
            return failNull(ERROR_NOT_ENOUGH_MEMORY);
        }
        return thread.release();
    }

    std::uint32_t WaitForSingleObject(ThreadHandle thread, std::uint32_t timeoutMs) override
    {
        if (!thread) {
            fail(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        return waitOn(*thread->ended, timeoutMs);
    }

    bool CloseHandle(ThreadHandle thread) override
    {
        if (!thread) return fail(ERROR_INVALID_HANDLE);
        if (waitOn(*thread->ended, 0) == WAIT_OBJECT_0)
            thread->thread.join();
        else
            thread->thread.detach();
        delete thread;
        return true;
    }

    bool PostMessageA(QObject* target, int message, std::uintptr_t wParam, std::intptr_t lParam) override
    {
        if (!target || !QCoreApplication::instance()) return fail(ERROR_INVALID_WINDOW_HANDLE);
        if (message != WM_COMMNOTIFY) return fail(ERROR_INVALID_PARAMETER);
        QCoreApplication::postEvent(target, new CommNotifyEvent(wParam, lParam));
        return true;
    }

    std::uint32_t GetLastError() override { return lastError; }
    void SetLastError(std::uint32_t error) override { lastError = error; }

private:
    // Writes what the port takes now; false on a failure other than a full
    // queue.
    static bool writeSome(PortObject& port, const std::uint8_t* bytes, std::uint32_t count, std::uint32_t& done)
    {
        while (done < count) {
            const ssize_t n = ::write(port.fd, bytes + done, count - done);
            if (n > 0) {
                done += static_cast<std::uint32_t>(n);
            } else if (n == 0) {
                errno = EIO;
                return false;
            } else if (errno == EAGAIN) {
                return true;
            } else if (errno != EINTR) {
                return false;
            }
        }
        return true;
    }

    static void abortWrite(PortObject& port)
    {
        if (!port.writeRecord) return;
        port.writeAborted = true;
        wake(port.writeWake);
    }

    static bool endCommEvent(PortObject& port, OVERLAPPED* overlapped, std::uint32_t mask, std::uint32_t error)
    {
        std::lock_guard lock(port.lock);
        *port.waitMask = mask;
        port.waitRecord = nullptr;
        port.waitMask = nullptr;
        complete(overlapped, error, 0);
        return error == ERROR_SUCCESS ? true : fail(error);
    }

    // Whether the input queue holds more than the bytes already reported; if
    // so they are due to be reported (see ReceivedReportGap). False with errno
    // set when the queue cannot be counted.
    static bool findNewCharacters(PortObject& port)
    {
        std::lock_guard lock(port.lock);
        std::uint32_t queued = 0;
        if (!tty::QueuedInput(port.fd, queued)) return false;
        if (queued > port.announced) {
            port.announced = queued;
            const auto now = Clock::now();
            port.reportDue = queued >= ReceivedReportLevel ? now : std::max(now, port.lastReport + ReceivedReportGap);
        }
        return true;
    }

    // The report takes in what came while it was held back.
    static bool reportCharacters(PortObject& port, OVERLAPPED* overlapped)
    {
        {
            std::lock_guard lock(port.lock);
            port.reportDue.reset();
            port.lastReport = Clock::now();
            std::uint32_t queued = 0;
            if (tty::QueuedInput(port.fd, queued)) port.announced = std::max(port.announced, queued);
        }
        return endCommEvent(port, overlapped, EV_RXCHAR, ERROR_SUCCESS);
    }

    static bool awaitCommEvent(PortObject& port, OVERLAPPED* overlapped, const Deadline& deadline)
    {
        for (Seen seen;;) {
            // Characters that the look saw are counted whatever ends the wait:
            // the look has taken their wake-up.
            const bool counted = !seen.received || findNewCharacters(port);
            const int countError = errno;
            std::optional<std::uint32_t> ended;
            std::optional<Clock::time_point> due;
            Clock::time_point failedBefore;
            {
                std::lock_guard lock(port.lock);
                ended = port.waitEnded;
                due = port.reportDue;
                failedBefore = port.lastFailedWait;
            }
            // A new mask or a cancel ends the wait whatever the same look saw.
            if (ended) return endCommEvent(port, overlapped, 0, *ended);
            // The next look ends by then at the latest.
            std::optional<Clock::time_point> until = due;
            if (seen.hungUp) {
                until = failedBefore + FailedWaitGap;
                if (Clock::now() >= *until) {
                    {
                        std::lock_guard lock(port.lock);
                        port.lastFailedWait = Clock::now();
                    }
                    return endCommEvent(port, overlapped, 0, ERROR_GEN_FAILURE);
                }
            } else {
                if (!counted) return endCommEvent(port, overlapped, 0, fromErrno(countError));
                if (due && Clock::now() >= *due) return reportCharacters(port, overlapped);
            }
            if (seen.timedOut && deadline.remainingMs() == 0) return fail(WAIT_TIMEOUT);
            const int timeoutMs = until ? deadline.remainingMs(*until) : deadline.remainingMs();
            const bool hungUp = seen.hungUp;
            seen = {};
            const bool looked = hungUp ? pause(port, timeoutMs, seen)
                                : due  ? holdBack(port, timeoutMs, seen)
                                       : look(port, timeoutMs, seen);
            if (!looked) return endCommEvent(port, overlapped, 0, fromErrno(errno));
            if (seen.woken) drain(port.waitWake);
        }
    }

    static bool endWrite(PortObject& port, OVERLAPPED* overlapped, std::uint32_t* transferred, std::uint32_t error)
    {
        std::lock_guard lock(port.lock);
        if (transferred) *transferred = port.writeDone;
        complete(overlapped, error, port.writeDone);
        port.writeRecord = nullptr;
        port.writeRest.clear();
        return error == ERROR_SUCCESS ? true : fail(error);
    }

    static bool awaitWrite(PortObject& port, OVERLAPPED* overlapped, std::uint32_t* transferred,
                           const Deadline& deadline)
    {
        for (;;) {
            {
                std::unique_lock lock(port.lock);
                if (port.writeAborted) {
                    lock.unlock();
                    return endWrite(port, overlapped, transferred, ERROR_OPERATION_ABORTED);
                }
                std::uint32_t done = 0;
                const auto rest = static_cast<std::uint32_t>(port.writeRest.size());
                const bool ok = writeSome(port, port.writeRest.data(), rest, done);
                const int error = errno;
                port.writeDone += done;
                port.writeRest.erase(port.writeRest.begin(), port.writeRest.begin() + done);
                lock.unlock();
                if (!ok) return endWrite(port, overlapped, transferred, fromErrno(error));
                if (done == rest) return endWrite(port, overlapped, transferred, ERROR_SUCCESS);
            }
            pollfd fds[] = {{port.fd, POLLOUT, 0}, {port.writeWake, POLLIN, 0}};
            const int ready = ::poll(fds, 2, deadline.remainingMs());
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0) return endWrite(port, overlapped, transferred, fromErrno(errno));
            if (ready == 0) return fail(WAIT_TIMEOUT);
            if (fds[1].revents) drain(port.writeWake);
            if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))
                return endWrite(port, overlapped, transferred, ERROR_GEN_FAILURE);
        }
    }
};

std::atomic<SystemApi*> installed{nullptr};

} // namespace

SystemApi& PosixApi()
{
    static PosixSystemApi api;
    return api;
}

SystemApi& Sys()
{
    SystemApi* api = installed.load(std::memory_order_acquire);
    return api ? *api : PosixApi();
}

void SetSystemApi(SystemApi* api)
{
    installed.store(api, std::memory_order_release);
}

} // namespace platform
