#include "platform/system.h"

#include <sched.h>
#include <sys/resource.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <system_error>

#include "platform/process.h"

namespace platform {
namespace {

void (*quit_handler)() = nullptr;
std::atomic<pthread_t> working_thread;

// The working thread gets the signal as well, to break off its call.
void on_quit_signal(int signal) {
    const int interrupted_error = errno;
    quit_handler();
    if (const pthread_t working = working_thread; !pthread_equal(working, pthread_self()))
        pthread_kill(working, signal);
    errno = interrupted_error;
}

}  // namespace

void set_process_priority(Priority priority) {
    constexpr int nice_values[] = {19, 10, 0, -5};
    setpriority(PRIO_PROCESS, 0, nice_values[static_cast<int>(priority)]);
}

int processor_count() {
    cpu_set_t allowed;
    return sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
}

double process_cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

void handle_quit_signals(void (*quit)()) {
    quit_handler = quit;
    working_thread = pthread_self();
    struct sigaction action = {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // without SA_RESTART
    for (int request : {SIGINT, SIGTERM}) sigaction(request, &action, nullptr);
}

QuitSignalsReachThisThread::QuitSignalsReachThisThread() : before_(working_thread.exchange(pthread_self())) {}

QuitSignalsReachThisThread::~QuitSignalsReachThisThread() { working_thread = before_; }

bool shut_down_system() {
    try {
        return run_process({"systemctl", {"poweroff"}}) == 0;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace platform
