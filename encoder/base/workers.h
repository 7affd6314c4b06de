// The threads of a pass, and the batches of work that they share.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace movra {

class Batch;

// Which batch a free thread takes first: what the rest of the GOP has to wait for. Nothing waits for the output but
// the next GOP's.
enum class Urgency { intake, anchor_rows, restore, b_picture, b_rows, probe, output };

// Whether a batch wakes idle threads for its steps, or leaves them to the threads that come free and the one that
// waits.
enum class Waking { idle_threads, none };

class Workers {
public:
    // With no threads, every batch is done by the thread that waits for it. Throws a Failure when one can't start.
    explicit Workers(int thread_count);
    ~Workers();

private:
    friend class Batch;

    void serve(int thread);
    void stop();  // joins the threads once nothing is queued

    // Counts an idle thread busy from now on; it runs once its condition is notified.
    void call(int thread);

    std::mutex mutex_;
    bool stopping_ = false;
    std::vector<Batch*> queue_;  // the batches with steps left to start, most urgent first
    // One a thread, so that a batch chooses which of the idle threads wake. Not ones that take a stop token: those
    // lock a mutex of their own at every wait and notice, and the threads queue for it each time that a batch wakes
    // them.
    std::vector<std::condition_variable> calls_;
    std::vector<bool> idle_;    // waiting for work, and not called
    std::vector<bool> called_;  // woken, and not yet running
    int idle_count_ = 0;
    std::vector<std::jthread> threads_;
};

// Steps 0..count-1 of a piece of work, which may run in any order and side by side from construction on.
class Batch {
public:
    Batch(Workers& workers, Urgency urgency, int count, std::function<void(int)> step,
          Waking waking = Waking::idle_threads);
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    // Drops the steps that have not started and waits for the others.
    ~Batch();

    // Helps until all steps are done. Rethrows the first exception of a step.
    void wait();

    // Runs a step that no thread has started, if one is left; its exception waits for `wait`. Returns whether it ran.
    bool help();

private:
    friend class Workers;

    void run_next_step(std::unique_lock<std::mutex>& lock);

    Workers& workers_;
    const Urgency urgency_;
    const int count_;
    const std::function<void(int)> step_;
    int started_ = 0;
    int finished_ = 0;
    std::exception_ptr error_;
    std::condition_variable idle_;
};

// `count` of what `make` returns, made side by side. Large allocations are worth it: their pages are faulted in as they
// are first written, and the kernel clears each.
template <class T>
std::vector<T> made_side_by_side(Workers& workers, int count, const std::function<T()>& make) {
    std::vector<std::optional<T>> made(count);
    Batch(workers, Urgency::intake, count, [&](int i) { made[i].emplace(make()); }).wait();
    std::vector<T> all;
    all.reserve(count);
    for (std::optional<T>& one : made) all.push_back(std::move(*one));
    return all;
}

}  // namespace movra
