// What the programs ask of the operating system about themselves and the machine.
#pragma once

#include <pthread.h>

namespace platform {

enum class Priority { idle, low, normal, high };

// Priority classes are nice values. Call it before threads are started: they inherit it.
// A priority that the user has no right to is left as it was.
void set_process_priority(Priority priority);

// The processors that this process may run on.
int processor_count();

// User plus kernel time of the whole process.
double process_cpu_seconds();

// SIGINT and SIGTERM call `quit`, which must be safe in a signal handler. The call that they find the working thread
// blocked in is not taken up again but fails, as if interrupted, so that the thread can see the request. The working
// thread is the one that calls this, unless another has taken its place.
void handle_quit_signals(void (*quit)());

// Makes the calling thread the working thread while it lives, wherever the system delivers the signals.
class QuitSignalsReachThisThread {
public:
    QuitSignalsReachThisThread();
    QuitSignalsReachThisThread(const QuitSignalsReachThisThread&) = delete;
    QuitSignalsReachThisThread& operator=(const QuitSignalsReachThisThread&) = delete;
    ~QuitSignalsReachThisThread();

private:
    pthread_t before_;
};

// Asks the system to power off. False when it refuses.
bool shut_down_system();

}  // namespace platform
