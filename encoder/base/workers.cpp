#include "encoder/base/workers.h"

#include <algorithm>
#include <system_error>

#include "encoder/base/status.h"

namespace movra {
namespace {

// The idle threads to wake for `count` steps, besides the thread that waits.
int threads_to_wake(int count, int idle_count) {
    const int rounds = (count + idle_count) / (idle_count + 1);
    return (count + rounds - 1) / rounds - 1;
}

}  // namespace

Workers::Workers(int thread_count) : calls_(thread_count), idle_(thread_count), called_(thread_count) {
    try {
        for (int i = 0; i < thread_count; ++i) threads_.emplace_back([this, i] { serve(i); });
    } catch (const std::system_error&) {
        stop();
        throw Failure{StatusCode::thread_start_failed};
    }
}

Workers::~Workers() { stop(); }

void Workers::stop() {
    {
        const std::scoped_lock lock(mutex_);
        stopping_ = true;
    }
    for (std::condition_variable& call : calls_) call.notify_one();
    threads_.clear();
}

void Workers::serve(int thread) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!queue_.empty()) {
            queue_.front()->run_next_step(lock);
            continue;
        }
        if (stopping_) return;
        idle_[thread] = true;
        ++idle_count_;
        calls_[thread].wait(lock, [this, thread] { return stopping_ || called_[thread]; });
        called_[thread] = false;
        if (idle_[thread]) {  // stopping
            idle_[thread] = false;
            --idle_count_;
        }
    }
}

void Workers::call(int thread) {
    idle_[thread] = false;
    --idle_count_;
    called_[thread] = true;
}

Batch::Batch(Workers& workers, Urgency urgency, int count, std::function<void(int)> step, Waking waking)
    : workers_(workers), urgency_(urgency), count_(count), step_(std::move(step)) {
    if (count == 0) return;
    std::vector<int> woken;
    {
        const std::scoped_lock lock(workers_.mutex_);
        workers_.queue_.insert(std::ranges::upper_bound(workers_.queue_, urgency, {}, &Batch::urgency_), this);
        // A batch of several steps is waited for at once, and the thread that waits takes one of them. The steps go
        // in rounds, one a thread; of the idle threads, only as many wake as finish them in as few rounds as all
        // would. Each wake costs the system a switch, and the woken thread the caches of another core. A thread woken
        // for no step only goes back to sleep. Those woken count busy at once, so that a batch that follows within
        // their wake-up plans on the others only.
        const int wakes = waking == Waking::none ? 0
                          : count > 1            ? threads_to_wake(count, workers_.idle_count_)
                                                 : std::min(1, workers_.idle_count_);
        for (int thread = 0; thread < std::ssize(workers_.idle_) && std::ssize(woken) < wakes; ++thread) {
            if (!workers_.idle_[thread]) continue;
            workers_.call(thread);
            woken.push_back(thread);
        }
    }
    for (const int thread : woken) workers_.calls_[thread].notify_one();
}

Batch::~Batch() {
    std::unique_lock lock(workers_.mutex_);
    std::erase(workers_.queue_, this);
    idle_.wait(lock, [this] { return finished_ == started_; });
}

void Batch::wait() {
    std::unique_lock lock(workers_.mutex_);
    while (started_ < count_) run_next_step(lock);
    idle_.wait(lock, [this] { return finished_ == started_; });
    if (error_) std::rethrow_exception(error_);
}

bool Batch::help() {
    std::unique_lock lock(workers_.mutex_);
    if (started_ == count_) return false;
    run_next_step(lock);
    return true;
}

void Batch::run_next_step(std::unique_lock<std::mutex>& lock) {
    const int index = started_++;
    if (started_ == count_) std::erase(workers_.queue_, this);
    std::exception_ptr error;
    lock.unlock();
    try {
        step_(index);
    } catch (...) {
        error = std::current_exception();
    }
    lock.lock();
    if (!error_) error_ = std::move(error);
    if (++finished_ == started_) idle_.notify_one();
}

}  // namespace movra
