/*
 * Wraps the POSIX SystemApi so that tests can make chosen calls fail. Every override first goes
 * through injected, which counts the call, runs any action registered with onCall, then checks the
 * rule for that call; when the rule fires, the override returns failure with the error set as the
 * last error. The rules, counts, actions, deferred reads, reported queue size and read sizes sit
 * behind one mutex, because the watcher thread and the test thread call in at the same time.
 * ReadFile and GetOverlappedResult share deferredReads_ to fake an overlapped read that completes
 * later.
 */
#include "tests/support/FaultInjectingApi.h"

#include "platform/comm/PosixSystemApi.h"

using namespace platform;

// real_ is a reference, so the object PosixApi returns must outlive this one; every call that is
// not failed goes to it.
FaultInjectingApi::FaultInjectingApi() : real_(PosixApi())
{
    SetSystemApi(this);
}

FaultInjectingApi::~FaultInjectingApi()
{
    // Uninstalls this object so that later calls do not go through a destroyed API.
    SetSystemApi(nullptr);
}

void FaultInjectingApi::fail(Call call, std::uint32_t error, int skip, int times)
{
    std::lock_guard lock(lock_);
    // A new rule for the same call replaces the old one and resets its skip and times. For
    // example, fail(Call::ReadFile, e, 2, 1) lets two reads through and fails only the third.
    rules_[call] = {error, skip, times};
}

int FaultInjectingApi::count(Call call) const
{
    std::lock_guard lock(lock_);
    const auto found = counts_.find(call);
    return found == counts_.end() ? 0 : found->second;
}

void FaultInjectingApi::onCall(Call call, std::function<void()> action)
{
    std::lock_guard lock(lock_);
    // A later action for the same call replaces the earlier one. An empty function acts as none,
    // because injected checks the action before running it.
    actions_[call] = std::move(action);
}

void FaultInjectingApi::reportQueued(std::optional<std::uint32_t> count)
{
    std::lock_guard lock(lock_);
    reportedQueue_ = count;
}

std::vector<std::uint32_t> FaultInjectingApi::readCounts() const
{
    std::lock_guard lock(lock_);
    return readCounts_;
}

// The count rises before the action runs, so count() already includes a call that is still blocked
// inside its action.
std::optional<std::uint32_t> FaultInjectingApi::injected(Call call)
{
    std::function<void()> action;
    {
        std::lock_guard lock(lock_);
        ++counts_[call];
        const auto found = actions_.find(call);
        // The action is copied out and run after the lock is released, so it may block (as the
        // shutdown test's wait on a future does) or call back into this object without
        // deadlocking.
        if (found != actions_.end()) action = found->second;
    }
    if (action) action();
    std::lock_guard lock(lock_);
    const auto found = rules_.find(call);
    if (found == rules_.end()) return std::nullopt;
    Rule& rule = found->second;
    // skip is used up first. Then times 0 means the rule is spent, and a negative times is never
    // decremented, so every call fails. For example, skip 1 and times 2 let call 1 pass, fail
    // calls 2 and 3, and let call 4 pass.
    if (rule.skip > 0) {
        --rule.skip;
        return std::nullopt;
    }
    if (rule.times == 0) return std::nullopt;
    if (rule.times > 0) --rule.times;
    // The error also becomes the last error, so code under test that calls GetLastError after the
    // failure reads the injected code.
    real_.SetLastError(rule.error);
    return rule.error;
}

bool FaultInjectingApi::failing(Call call)
{
    return injected(call).has_value();
}

PortHandle FaultInjectingApi::CreateFileA(const char* path)
{
    // A failed open returns a null handle and never touches the file.
    return failing(Call::CreateFileA) ? nullptr : real_.CreateFileA(path);
}

bool FaultInjectingApi::SetCommTimeouts(PortHandle port, const COMMTIMEOUTS& timeouts)
{
    return !failing(Call::SetCommTimeouts) && real_.SetCommTimeouts(port, timeouts);
}

bool FaultInjectingApi::SetupComm(PortHandle port, std::uint32_t inQueue, std::uint32_t outQueue)
{
    return !failing(Call::SetupComm) && real_.SetupComm(port, inQueue, outQueue);
}

bool FaultInjectingApi::GetCommState(PortHandle port, DCB& dcb)
{
    return !failing(Call::GetCommState) && real_.GetCommState(port, dcb);
}

bool FaultInjectingApi::SetCommState(PortHandle port, const DCB& dcb)
{
    return !failing(Call::SetCommState) && real_.SetCommState(port, dcb);
}

bool FaultInjectingApi::SetCommMask(PortHandle port, std::uint32_t mask)
{
    return !failing(Call::SetCommMask) && real_.SetCommMask(port, mask);
}

bool FaultInjectingApi::WaitCommEvent(PortHandle port, std::uint32_t& mask, OVERLAPPED* overlapped)
{
    if (failing(Call::WaitCommEvent)) {
        // Zeroes the mask so that the caller does not read an event mask from an earlier wait.
        mask = 0;
        return false;
    }
    return real_.WaitCommEvent(port, mask, overlapped);
}

bool FaultInjectingApi::ClearCommError(PortHandle port, std::uint32_t* errors, COMSTAT* status)
{
    // The real call runs first. The queue count is replaced only when it succeeded, the caller
    // passed a status and reportQueued set a count.
    if (failing(Call::ClearCommError) || !real_.ClearCommError(port, errors, status)) return false;
    std::lock_guard lock(lock_);
    if (status && reportedQueue_) status->cbInQue = *reportedQueue_;
    return true;
}

bool FaultInjectingApi::ReadFile(PortHandle port, void* buffer, std::uint32_t count, std::uint32_t* read,
                                 OVERLAPPED* overlapped)
{
    {
        std::lock_guard lock(lock_);
        // Records every requested size, including reads that are about to be failed.
        readCounts_.push_back(count);
    }
    const auto error = injected(Call::ReadFile);
    if (!error) return real_.ReadFile(port, buffer, count, read, overlapped);
    // Any other injected error fails the call without reading. Only 0 and ERROR_IO_PENDING fake a
    // read still in flight.
    if (*error != ERROR_SUCCESS && *error != ERROR_IO_PENDING) return false;
    std::uint32_t got = 0;
    // The bytes really land in buffer now, but the caller is told that none arrived. If the real
    // read itself fails, its own error stands and nothing is deferred.
    if (!real_.ReadFile(port, buffer, count, &got, overlapped)) return false;
    if (read) *read = 0;
    std::lock_guard lock(lock_);
    // The count is stored under the OVERLAPPED pointer for GetOverlappedResult to hand back. A
    // second deferred read on the same record before then overwrites it.
    deferredReads_[overlapped] = got;
    real_.SetLastError(*error);
    return false;
}

bool FaultInjectingApi::WriteFile(PortHandle port, const void* buffer, std::uint32_t count, std::uint32_t* written,
                                  OVERLAPPED* overlapped)
{
    return !failing(Call::WriteFile) && real_.WriteFile(port, buffer, count, written, overlapped);
}

bool FaultInjectingApi::GetOverlappedResult(PortHandle port, OVERLAPPED* overlapped, std::uint32_t* transferred,
                                            std::uint32_t timeoutMs)
{
    // An injected failure here is checked first and leaves any stored count in place for the next
    // call.
    if (failing(Call::GetOverlappedResult)) return false;
    {
        std::lock_guard lock(lock_);
        const auto deferred = deferredReads_.find(overlapped);
        // A stored count completes at once, without the timeout, and is removed, so only the first
        // result call for that record sees it.
        if (deferred != deferredReads_.end()) {
            if (transferred) *transferred = deferred->second;
            deferredReads_.erase(deferred);
            return true;
        }
    }
    return real_.GetOverlappedResult(port, overlapped, transferred, timeoutMs);
}

bool FaultInjectingApi::CancelIo(PortHandle port)
{
    return !failing(Call::CancelIo) && real_.CancelIo(port);
}

bool FaultInjectingApi::PurgeComm(PortHandle port, std::uint32_t flags)
{
    return !failing(Call::PurgeComm) && real_.PurgeComm(port, flags);
}

bool FaultInjectingApi::EscapeCommFunction(PortHandle port, std::uint32_t function)
{
    return !failing(Call::EscapeCommFunction) && real_.EscapeCommFunction(port, function);
}

bool FaultInjectingApi::CloseHandle(PortHandle port)
{
    // Call::ClosePort separates port closes from the event and thread overloads of CloseHandle,
    // which are counted apart.
    return !failing(Call::ClosePort) && real_.CloseHandle(port);
}

EventHandle FaultInjectingApi::CreateEventA(bool manualReset, bool initialState)
{
    return failing(Call::CreateEventA) ? nullptr : real_.CreateEventA(manualReset, initialState);
}

bool FaultInjectingApi::SetEvent(EventHandle event)
{
    return !failing(Call::SetEvent) && real_.SetEvent(event);
}

bool FaultInjectingApi::ResetEvent(EventHandle event)
{
    return !failing(Call::ResetEvent) && real_.ResetEvent(event);
}

std::uint32_t FaultInjectingApi::WaitForSingleObject(EventHandle event, std::uint32_t timeoutMs)
{
    // A failed wait returns WAIT_FAILED at once without waiting.
    return failing(Call::WaitForEvent) ? WAIT_FAILED : real_.WaitForSingleObject(event, timeoutMs);
}

bool FaultInjectingApi::CloseHandle(EventHandle event)
{
    return !failing(Call::CloseEvent) && real_.CloseHandle(event);
}

ThreadHandle FaultInjectingApi::CreateThread(std::function<void()> body)
{
    if (failing(Call::CreateThread)) return nullptr;
    // The count is raised before the thread starts, so a body that ends at once cannot push it
    // below zero; it is lowered again if creation fails. The wrapper captures this, so every
    // thread must finish before this object is destroyed.
    ++running_;
    ThreadHandle thread = real_.CreateThread([this, body = std::move(body)] {
        body();
        --running_;
    });
    if (!thread) --running_;
    return thread;
}

std::uint32_t FaultInjectingApi::WaitForSingleObject(ThreadHandle thread, std::uint32_t timeoutMs)
{
    return failing(Call::WaitForThread) ? WAIT_FAILED : real_.WaitForSingleObject(thread, timeoutMs);
}

bool FaultInjectingApi::CloseHandle(ThreadHandle thread)
{
    return !failing(Call::CloseThread) && real_.CloseHandle(thread);
}

bool FaultInjectingApi::PostMessageA(QObject* target, int message, std::uintptr_t wParam, std::intptr_t lParam)
{
    return !failing(Call::PostMessageA) && real_.PostMessageA(target, message, wParam, lParam);
}

std::uint32_t FaultInjectingApi::GetLastError()
{
    return real_.GetLastError();
}

void FaultInjectingApi::SetLastError(std::uint32_t error)
{
    real_.SetLastError(error);
}
