/*
 * Keeps the quit flag and a clock that stands still during a suspension; quitting also ends a
 * suspended wait.
 */
#include "encoder/base/run_control.h"

#include <thread>

#include "encoder/base/status.h"

namespace movra {

void RunControl::set_suspended(bool suspended) {
    const std::scoped_lock lock(mutex_);
    const auto now = Clock::now();
    // Suspended at 10 s and resumed at 25 s, start_ moves on by 15 s; when not suspended it moves
    // by zero. A repeated suspend banks the pause so far and starts a new one.
    start_ += now - suspended_since_.value_or(now);
    suspended_since_ = suspended ? std::optional(now) : std::nullopt;
}

bool RunControl::suspended() const {
    const std::scoped_lock lock(mutex_);
    return suspended_since_.has_value();
}

void RunControl::checkpoint() const {
    // Polled, because a signal handler that asks to quit can't wake a waiting thread.
    while (!quit_flag_ && suspended()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (quit_flag_) throw Failure{StatusCode::aborted};
}

double RunControl::encode_clock() const {
    const std::scoped_lock lock(mutex_);
    return std::chrono::duration<double>(suspended_since_.value_or(Clock::now()) - start_).count();
}

}  // namespace movra
