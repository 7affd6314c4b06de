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

Workers::Workers(int thread_count) {
    try {
        for (int i = 0; i < thread_count; ++i) threads_.emplace_back([this] { serve(); });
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
    work_arrived_.notify_all();
    threads_.clear();
}

void Workers::serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_count_;
        work_arrived_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        --idle_count_;
        if (queue_.empty()) return;
        queue_.front()->run_next_step(lock);
    }
}

Batch::Batch(Workers& workers, Urgency urgency, int count, std::function<void(int)> step)
    : workers_(workers), urgency_(urgency), count_(count), step_(std::move(step)) {
    if (count == 0) return;
    int wakes = 0;
    {
        const std::scoped_lock lock(workers_.mutex_);
        workers_.queue_.insert(std::ranges::upper_bound(workers_.queue_, urgency, {}, &Batch::urgency_), this);
        // A batch of several steps is waited for at once, and the thread that waits takes one of them. The steps go
        // in rounds, one a thread; of the idle threads, only as many wake as finish them in as few rounds as all
        // would. Each wake costs the system a switch, and the woken thread the caches of another core. A thread woken
        // for no step only goes back to sleep.
        wakes = count > 1 ? threads_to_wake(count, workers_.idle_count_) : std::min(1, workers_.idle_count_);
    }
    for (int i = 0; i < wakes; ++i) workers_.work_arrived_.notify_one();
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
