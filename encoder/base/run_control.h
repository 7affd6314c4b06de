// Quit and suspend are requests: the threads of a pass honour them at their next picture.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>

namespace movra {

class RunControl {
public:
    // Safe in a signal handler.
    void request_quit() { quit_flag_ = true; }
    bool quit_requested() const { return quit_flag_; }

    void set_suspended(bool suspended);
    bool suspended() const;

    // Waits while the run is suspended. Throws a Failure of the code `aborted` once it is to quit.
    void checkpoint() const;

    // Seconds since the start of the run, less those spent suspended.
    double encode_clock() const;

private:
    using Clock = std::chrono::steady_clock;

    std::atomic<bool> quit_flag_ = false;
    mutable std::mutex mutex_;
    Clock::time_point start_ = Clock::now();  // moved on by every pause
    std::optional<Clock::time_point> suspended_since_;
};

}  // namespace movra
