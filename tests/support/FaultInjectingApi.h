#pragma once

#include "platform/comm/SystemApi.h"

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

// A SystemApi that forwards to the POSIX one and fails chosen calls with a
// chosen error code (GetLastError then gives it). It installs itself for its
// lifetime. A failed call does nothing else, with two exceptions that mimic
// an overlapped read still under way: a ReadFile failed with 0 or
// ERROR_IO_PENDING really reads, and the next GetOverlappedResult on its
// record completes it with the count read.
class FaultInjectingApi final : public platform::SystemApi {
public:
    enum class Call {
        CreateFileA,
        SetCommTimeouts,
        SetupComm,
        GetCommState,
        SetCommState,
        SetCommMask,
        WaitCommEvent,
        ClearCommError,
        ReadFile,
        WriteFile,
        GetOverlappedResult,
        CancelIo,
        PurgeComm,
        EscapeCommFunction,
        ClosePort,
        CreateEventA,
        SetEvent,
        ResetEvent,
        WaitForEvent,
        CloseEvent,
        CreateThread,
        WaitForThread,
        CloseThread,
        PostMessageA,
    };

    FaultInjectingApi();
    ~FaultInjectingApi() override;

    // Fails the calls of `call` after the next `skip` ones, `times` of them
    // (a negative number: all of them), with error.
    void fail(Call call, std::uint32_t error, int skip = 0, int times = 1);
    // How many times `call` was made, failed or not.
    int count(Call call) const;
    // Runs action on the calling thread before each later call of `call`.
    void onCall(Call call, std::function<void()> action);
    // Threads started through this API whose body has not returned yet.
    int runningThreads() const { return running_; }
    // From now on ClearCommError reports count bytes in the input queue,
    // whatever the port holds (std::nullopt: what it holds), as a driver
    // with a larger queue than a pseudo-terminal's would.
    void reportQueued(std::optional<std::uint32_t> count);
    // The byte counts asked of ReadFile, in order.
    std::vector<std::uint32_t> readCounts() const;

    platform::PortHandle CreateFileA(const char* path) override;
    bool SetCommTimeouts(platform::PortHandle port, const platform::COMMTIMEOUTS& timeouts) override;
    bool SetupComm(platform::PortHandle port, std::uint32_t inQueue, std::uint32_t outQueue) override;
    bool GetCommState(platform::PortHandle port, platform::DCB& dcb) override;
    bool SetCommState(platform::PortHandle port, const platform::DCB& dcb) override;
    bool SetCommMask(platform::PortHandle port, std::uint32_t mask) override;
    bool WaitCommEvent(platform::PortHandle port, std::uint32_t& mask, platform::OVERLAPPED* overlapped) override;
    bool ClearCommError(platform::PortHandle port, std::uint32_t* errors, platform::COMSTAT* status) override;
    bool ReadFile(platform::PortHandle port, void* buffer, std::uint32_t count, std::uint32_t* read,
                  platform::OVERLAPPED* overlapped) override;
    bool WriteFile(platform::PortHandle port, const void* buffer, std::uint32_t count, std::uint32_t* written,
                   platform::OVERLAPPED* overlapped) override;
    bool GetOverlappedResult(platform::PortHandle port, platform::OVERLAPPED* overlapped, std::uint32_t* transferred,
                             std::uint32_t timeoutMs) override;
    bool CancelIo(platform::PortHandle port) override;
    bool PurgeComm(platform::PortHandle port, std::uint32_t flags) override;
    bool EscapeCommFunction(platform::PortHandle port, std::uint32_t function) override;
    bool CloseHandle(platform::PortHandle port) override;
    platform::EventHandle CreateEventA(bool manualReset, bool initialState) override;
    bool SetEvent(platform::EventHandle event) override;
    bool ResetEvent(platform::EventHandle event) override;
    std::uint32_t WaitForSingleObject(platform::EventHandle event, std::uint32_t timeoutMs) override;
    bool CloseHandle(platform::EventHandle event) override;
    platform::ThreadHandle CreateThread(std::function<void()> body) override;
    std::uint32_t WaitForSingleObject(platform::ThreadHandle thread, std::uint32_t timeoutMs) override;
    bool CloseHandle(platform::ThreadHandle thread) override;
    bool PostMessageA(QObject* target, int message, std::uintptr_t wParam, std::intptr_t lParam) override;
    std::uint32_t GetLastError() override;
    void SetLastError(std::uint32_t error) override;

private:
    struct Rule {
        std::uint32_t error = 0;
        int skip = 0;
        int times = 0;
    };

    // Counts the call; the error to fail it with, if it is to fail.
    std::optional<std::uint32_t> injected(Call call);
    bool failing(Call call);

    platform::SystemApi& real_;
    mutable std::mutex lock_;
    std::map<Call, Rule> rules_;
    std::map<Call, int> counts_;
    std::map<Call, std::function<void()>> actions_;
    std::map<const platform::OVERLAPPED*, std::uint32_t> deferredReads_;
    std::optional<std::uint32_t> reportedQueue_;
    std::vector<std::uint32_t> readCounts_;
    std::atomic<int> running_ = 0;
};
