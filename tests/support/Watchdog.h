#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

// Ends the test process with a message when the code it guards has not
// returned within its limit: a wait that the code under test never ends (a
// teardown waiting for a watcher that never leaves its loop) fails the test
// at once instead of hanging it until CTest's time-out.
class Watchdog {
public:
    explicit Watchdog(std::string what, std::chrono::seconds limit = std::chrono::seconds(30))
        : thread_([this, what = std::move(what), limit] {
              std::unique_lock lock(lock_);
              if (changed_.wait_for(lock, limit, [this] { return returned_; })) return;
              std::fprintf(stderr, "FAILED: %s did not return within %lld s\n", what.c_str(),
                           static_cast<long long>(limit.count()));
              std::fflush(stderr);
              std::_Exit(EXIT_FAILURE);
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(lock_);
            returned_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool returned_ = false;
    std::thread thread_;
};
